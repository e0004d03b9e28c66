#!/usr/bin/env bash
# How soon the main window is up, and what it holds with two big panes,
# against the floor of starting Qt at all: a bare Qt program that only
# opens an empty window (the same build of Qt, the same offscreen platform).
#   bench/window_start_bench.sh [N]
# Prints, each the median of 5 runs:
# - ready with the start-up screen skipped (VerDisp=1), two small panes;
# - the same with both panes on a directory of N files (default 100000), and
#   the window's peak memory then (/usr/bin/time -v);
# - `ls -l` of the same two directories (the peer) and the ratio.
set -euo pipefail
cd "$(dirname "$0")/.."
n=${1:-100000}
cmake --build --preset dev --target dorvan_window_start >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/small/o" "$work/small/n" "$work/big" "$work/config/Tenmarsh"
touch "$work/small/o/a.txt" "$work/small/n/a.txt"
(cd "$work/big" && seq -f 'file_%06g.txt' 1 "$n" | xargs touch)
printf '[Settings]\nVerDisp=1\n' >"$work/config/Tenmarsh/Dorvan.conf"
export QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$work/config" DORVAN_HOME="$work/home"

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
runs() { for _ in 1 2 3 4 5; do "$@"; done | median; }

small=$(runs build/tests/ui/dorvan_window_start "$work/small/o" "$work/small/n")
big=$(runs build/tests/ui/dorvan_window_start "$work/big" "$work/big")
rss=$(/usr/bin/time -f %M build/tests/ui/dorvan_window_start "$work/big" "$work/big" 2>&1 >/dev/null | tail -1)
# The peer: `ls -l` listing the two directories with the pane's time column.
ls_ms=$(for _ in 1 2 3 4 5; do
    s=$(date +%s%N)
    ls -l --time-style=+%Y/%m/%d\ %H:%M "$work/big" "$work/big" >/dev/null
    echo $(( ($(date +%s%N) - s) / 1000000 )); done | median)
[ "$ls_ms" -gt 0 ] || ls_ms=1
echo "window ready (VerDisp=1, small panes): ${small} ms (goal: at most 300 ms)"
echo "window ready, two panes of $n files:   ${big} ms; peak memory $((rss / 1024)) MB"
echo "ls -l of the two directories: ${ls_ms} ms; ratio $(awk "BEGIN{printf \"%.2f\", $big/$ls_ms}")"
