#!/usr/bin/env bash
# Text compare speed and memory: Dorvan's batch compare of a pair against
# `diff A B` on the same pair in the same run, and against `cat A B`, the
# floor of reading both files. Medians of 5 runs each (hyperfine), the
# ratios Dorvan / diff and Dorvan / cat, and Dorvan's peak resident memory
# (/usr/bin/time -v). Run by hand from the source tree:
#
#   bench/compare_bench.sh [BUILD]
#       generated pairs of 1,000,000 and 100,000 lines (about 60 bytes a
#       line, a changed line every ~1,000 lines, inserted and deleted blocks
#       of 10 to 200 lines), the 1,000,000-line pair again compared
#       without regard to case (--set OptUpperCase=0: every key, Japanese
#       words included, folded to upper case), and the ratio of their peak
#       memory;
#   bench/compare_bench.sh --trees OLDTREE NEWTREE [BUILD]
#       a real pair: every regular file of each tree concatenated in path
#       order (byte order of the paths relative to the tree);
#   bench/compare_bench.sh --kernel [BUILD]
#       the real pair of one folder (DORVAN_BENCH_SUBDIR, default fs) of two
#       Linux source packages: the oldest and the newest version of a
#       linux-source-* package (DORVAN_BENCH_PACKAGE, default the newest
#       that apt knows), fetched with
#       `apt-get download` and unpacked into
#       ${DORVAN_BENCH_CACHE:-~/.cache/dorvan-bench} (kept for later runs).
#
# A real pair is compared twice: with the default lookahead and with
# --set OptBuff=${DORVAN_BENCH_BUFF:-30000}; for both the lines the report
# marks (Old: changed + deleted, New: changed + added) are set against the
# lines diff marks ("<" and ">"), with their ratio.
#
# BUILD is a build directory (default build-release), configured as a
# release build when it holds no dorvan yet.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
mode=generated
case "${1:-}" in
--trees)
    [ $# -ge 3 ] || { echo "usage: $0 --trees OLDTREE NEWTREE [BUILD]" >&2; exit 2; }
    mode=trees old_tree=$(realpath "$2") new_tree=$(realpath "$3")
    shift 3
    ;;
--kernel)
    mode=kernel subdir=${DORVAN_BENCH_SUBDIR:-fs}
    shift
    ;;
esac
build=${1:-$root/build-release}
if [ ! -x "$build/dorvan" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDORVAN_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target dorvan >/dev/null
dorvan=$(realpath "$build/dorvan")

work=$(mktemp -d /tmp/dorvan-compbench-XXXXXX)
trap 'rm -rf "$work"' EXIT
export DORVAN_HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data

generate() { # lines old new
    python3 - "$1" "$2" "$3" <<'PY'
import random, sys
n, old_path, new_path = int(sys.argv[1]), sys.argv[2], sys.argv[3]
rng = random.Random(20240601 + n)
words = [b"MOVE", b"WS-COUNT", b"TO", b"WS-TOTAL.", b"if", b"(x > 0)", b"{", b"}", b"return",
         b"\x93\xfa\x96\x7b\x8c\xea", b"//", b"PERFORM", b"UNTIL", b"=", b"+", b"1", b"i++;"]
def line(i):
    body = b" ".join(rng.choice(words) for _ in range(16))
    return (b"%07d " % i + body)[:rng.randint(50, 70)] + b"\r\n"
old, new = [], []
i = 0
while len(old) < n:
    l = line(i)
    i += 1
    r = rng.random()
    if r < 0.001:          # a changed line
        old.append(l)
        new.append(l[:-2] + b" /* changed */\r\n")
    elif r < 0.00115:      # a block inserted into New
        old.append(l)
        new.append(l)
        new.extend(line(10**7 + i * 1000 + k) for k in range(rng.randint(10, 200)))
    elif r < 0.0013:       # a block deleted from Old
        new.append(l)
        old.append(l)
        old.extend(line(2 * 10**7 + i * 1000 + k) for k in range(rng.randint(10, 200)))
    else:
        old.append(l)
        new.append(l)
open(old_path, "wb").write(b"".join(old))
open(new_path, "wb").write(b"".join(new))
PY
}

concatenate() { # tree out: the tree's regular files in path order, one after another
    (cd "$1" && find . -type f -print0 | LC_ALL=C sort -z | xargs -0 cat) >"$2"
}

# The oldest and the newest version of the newest linux-source-* package,
# unpacked into the cache; sets old_tree and new_tree.
fetch_kernels() {
    local cache=${DORVAN_BENCH_CACHE:-$HOME/.cache/dorvan-bench}
    local package versions
    package=${DORVAN_BENCH_PACKAGE:-$(apt-cache search --names-only '^linux-source-[0-9.]+$' |
        awk '{print $1}' | sort -V | tail -1)}
    [ -n "$package" ] || { echo "no linux-source package known to apt" >&2; exit 2; }
    versions=$(apt-cache madison "$package" | awk '{print $3}' | sort -uV)
    [ "$(wc -l <<<"$versions")" -ge 2 ] || { echo "$package: only one version known" >&2; exit 2; }
    local trees=()
    for version in "$(head -1 <<<"$versions")" "$(tail -1 <<<"$versions")"; do
        local dir=$cache/$package-$version
        if [ ! -d "$dir/tree" ]; then
            mkdir -p "$dir/deb"
            (cd "$dir/deb" && apt-get download "$package=$version" >/dev/null)
            dpkg-deb -x "$dir"/deb/*.deb "$dir/deb/x"
            mkdir -p "$dir/tree.part"
            tar -xJf "$dir"/deb/x/usr/src/"$package".tar.xz -C "$dir/tree.part"
            rm -rf "$dir/deb"
            mv "$dir/tree.part" "$dir/tree"
        fi
        trees+=("$dir/tree/$package/$subdir")
        echo "$package $version: $dir/tree/$package/$subdir"
    done
    old_tree=${trees[0]} new_tree=${trees[1]}
}

declare -A dorvan_median diff_median cat_median rss marked
measure() { # label old new [dorvan option...]
    local label=$1 a=$2 b=$3 r=$work/report_$1.txt
    shift 3
    local extra="$*"
    echo "== $label: $(wc -l <"$a") / $(wc -l <"$b") lines, $(stat -c %s "$a") / $(stat -c %s "$b") bytes"
    hyperfine --warmup 1 --runs 5 --ignore-failure --export-json "$work/h_$label.json" \
        --command-name dorvan "$dorvan $extra /old $a /new $b /out $r" \
        --command-name diff "diff $a $b" \
        --command-name cat "cat $a $b" >&2
    read -r dm fm cm < <(python3 - "$work/h_$label.json" <<'PY'
import json, sys
res = {r["command"]: r["median"] for r in json.load(open(sys.argv[1]))["results"]}
print(res["dorvan"], res["diff"], res["cat"])
PY
)
    dorvan_median[$label]=$dm
    diff_median[$label]=$fm
    cat_median[$label]=$cm
    # shellcheck disable=SC2086 # the options are words of their own
    rss[$label]=$(/usr/bin/time -v "$dorvan" $extra /old "$a" /new "$b" /out "$r" 2>&1 >/dev/null |
        awk -F: '/Maximum resident/ {gsub(/ /, "", $2); print $2}')
    echo "report: $(stat -c %s "$r") bytes, $(wc -l <"$r") lines; $(tail -c 400 "$r" | iconv -f CP932 -t UTF-8 | tail -2 | head -1)"
    # The counts of the result entry: Old marked = Rep + Del, New = Rep + Add.
    # shellcheck disable=SC2086
    marked[$label]=$("$dorvan" $extra /old "$a" /new "$b" /out "$r" 2>/dev/null |
        sed -n 's/.*Rep= *\([0-9]*\) Add= *\([0-9]*\) Del= *\([0-9]*\).*/\1 \2 \3/p' |
        awk '{print $1 + $3, $1 + $2}')
    rm -f "$r"
}

labels=()
case $mode in
generated)
    for lines in 1000000 100000; do
        generate "$lines" "$work/old_$lines.txt" "$work/new_$lines.txt"
        measure "$lines" "$work/old_$lines.txt" "$work/new_$lines.txt"
        labels+=("$lines")
    done
    measure 1M-fold "$work/old_1000000.txt" "$work/new_1000000.txt" --set OptUpperCase=0
    labels+=(1M-fold)
    ;;
trees | kernel)
    [ "$mode" = trees ] || fetch_kernels
    concatenate "$old_tree" "$work/old_tree.txt"
    concatenate "$new_tree" "$work/new_tree.txt"
    measure real "$work/old_tree.txt" "$work/new_tree.txt"
    buff=${DORVAN_BENCH_BUFF:-30000}
    measure "buff$buff" "$work/old_tree.txt" "$work/new_tree.txt" --set "OptBuff=$buff"
    labels+=(real "buff$buff")
    ;;
esac

echo
printf '%-10s %12s %12s %8s %10s %8s %14s\n' pair 'dorvan (s)' 'diff (s)' ratio 'cat (s)' \
    '/ cat' 'peak RSS (KB)'
for label in "${labels[@]}"; do
    ratio=$(python3 -c "print(f'{${dorvan_median[$label]} / ${diff_median[$label]}:.2f}')")
    floor=$(python3 -c "print(f'{${dorvan_median[$label]} / ${cat_median[$label]}:.2f}')")
    printf '%-10s %12.3f %12.3f %8s %10.3f %8s %14s\n' "$label" "${dorvan_median[$label]}" \
        "${diff_median[$label]}" "$ratio" "${cat_median[$label]}" "$floor" "${rss[$label]}"
done
if [ "$mode" = generated ]; then
    python3 -c "print(f'RSS 1M / 100k: {${rss[1000000]} / ${rss[100000]}:.3f}')"
else
    read -r diff_old diff_new < <(diff "$work/old_tree.txt" "$work/new_tree.txt" |
        awk '/^</ {o++} /^>/ {n++} END {print o + 0, n + 0}')
    echo
    printf '%-10s %12s %12s %8s %12s %12s %8s\n' pair 'Old marked' 'diff <' ratio \
        'New marked' 'diff >' ratio
    for label in real "buff$buff"; do
        read -r mo mn <<<"${marked[$label]}"
        printf '%-10s %12s %12s %8s %12s %12s %8s\n' "$label" "$mo" "$diff_old" \
            "$(python3 -c "print(f'{$mo / max($diff_old, 1):.2f}')")" "$mn" "$diff_new" \
            "$(python3 -c "print(f'{$mn / max($diff_new, 1):.2f}')")"
    done
fi
