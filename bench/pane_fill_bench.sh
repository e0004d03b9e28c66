#!/usr/bin/env bash
# How long a pane takes to show a directory of N files (default 20000),
# against `ls -l` listing the same directory with the same time column, in
# the same run. Prints both times and the ratio. The target is under 500 ms.
#   bench/pane_fill_bench.sh [N]
set -euo pipefail
cd "$(dirname "$0")/.."
n=${1:-20000}
[ -x build/tests/ui/dorvan_pane_fill ] || cmake --build --preset dev --target dorvan_pane_fill

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/files"
(cd "$work/files" && seq -f 'file_%06g.txt' 1 "$n" | xargs touch)

export QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$work/config" DORVAN_HOME="$work/home"
read -r pane_ms rows < <(build/tests/ui/dorvan_pane_fill "$work/files" 2>/dev/null)

best_ls=
for _ in 1 2 3 4 5; do
    start=$(date +%s%N)
    ls -l --time-style=+%Y/%m/%d\ %H:%M "$work/files" >/dev/null
    ms=$(( ($(date +%s%N) - start) / 1000000 ))
    if [ -z "$best_ls" ] || [ "$ms" -lt "$best_ls" ]; then best_ls=$ms; fi
done
[ "$best_ls" -gt 0 ] || best_ls=1
echo "pane: ${pane_ms} ms for ${rows} rows; ls -l: ${best_ls} ms; ratio $(awk "BEGIN{printf \"%.1f\", $pane_ms/$best_ls}")"
