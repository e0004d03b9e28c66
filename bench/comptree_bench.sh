#!/usr/bin/env bash
# The multi-file compare over whole trees: `dorvan --comp OLD NEW -r --csv`
# against `diff -r OLD NEW` of the same two trees in the same run, and
# against the same dorvan run on one CPU (taskset -c 0), which shows what the
# pool of pairs gains. Medians of RUNS runs (default 5) of hyperfine, with
# the ratios dorvan / diff -r and one CPU / every CPU. Run by hand from the
# source tree:
#
#   bench/comptree_bench.sh [BUILD]
#       two libstdc++ header trees: the one of libstdc++-11-dev, fetched
#       with `apt-get download` and unpacked into
#       ${DORVAN_BENCH_CACHE:-~/.cache/dorvan-bench} (kept for later runs),
#       against the installed /usr/include/c++/12;
#   bench/comptree_bench.sh --trees OLDTREE NEWTREE [BUILD]
#       any two trees.
#
# The reports go into scratch output directories (--outdir), never into the
# trees. A copy of the reports of one run (`cp -r` into a fresh directory)
# runs in the same hyperfine run: what creating and writing those files
# alone costs on this machine, a floor below which no compare that writes
# them goes. BUILD is a build directory (default build-release), configured as a
# release build when it holds no dorvan yet. Needs hyperfine, diff, taskset
# and python3.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
RUNS=${RUNS:-5}
cache=${DORVAN_BENCH_CACHE:-$HOME/.cache/dorvan-bench}
old_tree= new_tree=
if [ "${1:-}" = --trees ]; then
    [ $# -ge 3 ] || { echo "usage: $0 --trees OLDTREE NEWTREE [BUILD]" >&2; exit 2; }
    old_tree=$(realpath "$2") new_tree=$(realpath "$3")
    shift 3
fi
build=${1:-$root/build-release}
if [ ! -x "$build/dorvan" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDORVAN_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target dorvan >/dev/null
dorvan=$(realpath "$build/dorvan")

if [ -z "$old_tree" ]; then
    dir=$cache/libstdc++-11-dev
    if [ ! -d "$dir/tree" ]; then
        rm -rf "$dir/deb"
        mkdir -p "$dir/deb"
        (cd "$dir/deb" && apt-get download libstdc++-11-dev >/dev/null)
        dpkg-deb -x "$dir"/deb/*.deb "$dir/deb/x"
        mv "$dir/deb/x/usr/include/c++/11" "$dir/tree"
        rm -rf "$dir/deb"
    fi
    old_tree=$dir/tree new_tree=/usr/include/c++/12
fi

work=$(mktemp -d /tmp/dorvan-treebench-XXXXXX)
trap 'rm -rf "$work"' EXIT
export DORVAN_HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
mkdir -p "$work/out"

files() { find "$1" -type f | wc -l; }
echo "Old: $old_tree ($(files "$old_tree") files)"
echo "New: $new_tree ($(files "$new_tree") files)"
echo "CPUs for the pool: $(nproc)"
# Each timed run writes into an output directory of its own: what a first
# run costs. The replacing run writes over the reports of the run before,
# where ext4 starts writing a file's data back when a rename replaces
# another file (auto_da_alloc), so that a run costs more on a slow disk.
comp="'$dorvan' --comp '$old_tree' '$new_tree' -r --csv"
fresh="$comp --outdir \"\$(mktemp -d '$work/out.XXXXXX')\" >'$work/stdout'"
replace="$comp --outdir '$work/out' >'$work/stdout'"
eval "$replace" || true
python3 - "$work/stdout" <<'PY'
import collections, sys
kinds = collections.Counter()
for line in open(sys.argv[1], encoding="utf-8"):
    info = line.rstrip("\n").split("\t", 1)[1]
    kinds["differ" if info.startswith("UnMatch=") else info.split()[0]] += 1
print("dorvan rows:", ", ".join(f"{k} {v}" for k, v in sorted(kinds.items())))
PY
echo "diff -r: $(diff -r "$old_tree" "$new_tree" | grep -c '^diff -r') pairs differ," \
    "$(diff -r "$old_tree" "$new_tree" | grep -c '^Only in') only on one side"

echo "reports: $(find "$work/out" -type f | wc -l) files, $(du -sm "$work/out" | cut -f1) MB"

hyperfine --style basic --runs "$RUNS" --warmup 1 -i --export-json "$work/times.json" \
    --cleanup "rm -rf '$work'/out.* '$work'/copy.*" \
    -n dorvan "$fresh" \
    -n diff-r "diff -r '$old_tree' '$new_tree' >/dev/null" \
    -n dorvan-1cpu "taskset -c 0 $fresh" \
    -n dorvan-replacing "$replace" \
    -n cp-reports "cp -r '$work/out' \"\$(mktemp -d '$work/copy.XXXXXX')\"" >/dev/null
python3 - "$work/times.json" <<'PY'
import json, statistics, sys
results = json.load(open(sys.argv[1]))["results"]
med = {r["command"]: statistics.median(r["times"]) for r in results}
for name, m in med.items():
    print(f"  {name:16s} median {m * 1000:8.1f} ms")
print(f"  dorvan / diff -r:            {med['dorvan'] / med['diff-r']:.2f}  (goal at most 0.5)")
print(f"  dorvan-replacing / diff -r:  {med['dorvan-replacing'] / med['diff-r']:.2f}")
print(f"  one CPU / every CPU:         {med['dorvan-1cpu'] / med['dorvan']:.2f}  (speed-up of the pool)")
print(f"  cp -r of the reports / diff -r: {med['cp-reports'] / med['diff-r']:.2f}  (writing them alone)")
PY
