#!/usr/bin/env bash
# Reading a big report: the report viewer and dorvan --cat, each against a
# peer in the same run. Run by hand from the source tree:
#
#   bench/viewer_bench.sh [BUILD]
#
# The reports are those of the kernel fs/ pair of bench/compare_bench.sh
# --kernel (run that once: it fetches the trees into
# ${DORVAN_BENCH_CACHE:-~/.cache/dorvan-bench}): the report with the default
# options, and the one that writes every line (OptOutLineCnt=1, some 300 MB).
# For each:
#   - the viewer (dorvan_viewer_open on the offscreen platform): its first
#     screen from nothing, the jump to the last difference, both medians of
#     5 runs, against `wc -l` of the file (the floor of one pass over it);
#     its peak memory (/usr/bin/time) over the empty viewer and the index;
#   - dorvan --cat, plain and --color=always, against
#     iconv -f CP932 -t UTF-8 (hyperfine medians), and the ratios.
# Targets: first screen < 1 s, last difference < 0.2 s, memory over the
# index < 64 MB, --cat at least as fast as iconv.
#
# BUILD is a build directory with the tests built (default build).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$root/build}")
cmake --build "$build" --target dorvan dorvan_viewer_open >/dev/null
dorvan=$build/dorvan
viewer=$build/tests/ui/dorvan_viewer_open

cache=${DORVAN_BENCH_CACHE:-$HOME/.cache/dorvan-bench}
mapfile -t trees < <(find "$cache" -mindepth 4 -maxdepth 4 -type d -path '*/tree/*/fs' | sort -V)
if [ ${#trees[@]} -lt 2 ]; then
    echo "no kernel trees in $cache: run bench/compare_bench.sh --kernel first" >&2
    exit 2
fi

work=$(mktemp -d /tmp/dorvan-viewbench-XXXXXX)
trap 'rm -rf "$work"' EXIT
export DORVAN_HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
export QT_QPA_PLATFORM=offscreen

for side in old new; do
    tree=${trees[0]}
    [ $side = new ] && tree=${trees[-1]}
    echo "$side: $tree"
    (cd "$tree" && find . -type f -print0 | LC_ALL=C sort -z | xargs -0 cat) >"$work/$side.txt"
done
"$dorvan" /old "$work/old.txt" /new "$work/new.txt" /out "$work/report.txt" >/dev/null
"$dorvan" --set OptOutLineCnt=1 /old "$work/old.txt" /new "$work/new.txt" \
    /out "$work/all_lines.txt" >/dev/null

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
peak_kb() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }
hyper_median() { # json command-name
    python3 - "$1" "$2" <<'PY'
import json, sys
print({r["command"]: r["median"] for r in json.load(open(sys.argv[1]))["results"]}[sys.argv[2]])
PY
}

empty_kb=$(peak_kb "$viewer" --empty "$work/report.txt")
for name in report all_lines; do
    file=$work/$name.txt
    echo "== $name: $(stat -c %s "$file") bytes"
    firsts=() lasts=()
    for _ in 1 2 3 4 5; do
        read -r first last lines index diffs < <("$viewer" "$file" 2>/dev/null)
        firsts+=("$first") lasts+=("$last")
    done
    first=$(printf '%s\n' "${firsts[@]}" | median)
    last=$(printf '%s\n' "${lasts[@]}" | median)
    hyperfine -N --warmup 1 --runs 5 --export-json "$work/wc.json" --command-name wc \
        "wc -l $file" >/dev/null 2>&1
    wc_s=$(hyper_median "$work/wc.json" wc)
    kb=$(peak_kb "$viewer" "$file")
    over=$(((kb - empty_kb) * 1024 - index))
    echo "viewer: $lines lines, $diffs differences; first screen ${first} s (wc -l ${wc_s} s," \
        "ratio $(python3 -c "print(f'{$first / $wc_s:.2f}')")); last difference ${last} s"
    echo "viewer memory: peak $kb KB, empty viewer $empty_kb KB, index $((index / 1024)) KB," \
        "over the index $((over / 1024)) KB"
    hyperfine --warmup 1 --runs 5 --export-json "$work/cat.json" \
        --command-name cat "$dorvan --cat $file >/dev/null" \
        --command-name color "$dorvan --cat --color=always $file >/dev/null" \
        --command-name iconv "iconv -f CP932 -t UTF-8 $file >/dev/null" >/dev/null 2>&1
    cat_s=$(hyper_median "$work/cat.json" cat)
    color_s=$(hyper_median "$work/cat.json" color)
    iconv_s=$(hyper_median "$work/cat.json" iconv)
    python3 - "$cat_s" "$color_s" "$iconv_s" <<'PY'
import sys
c, k, i = map(float, sys.argv[1:])
print(f"--cat {c:.3f} s, --cat --color=always {k:.3f} s, iconv {i:.3f} s; "
      f"ratio dorvan/iconv {c / i:.2f} (colour {k / i:.2f})")
PY
done
