#!/usr/bin/env bash
# Text compare speed and memory: Dorvan's batch compare of a generated pair
# against `diff A B` on the same pair, at 1,000,000 and 100,000 lines
# (about 60 bytes a line, a changed line every ~1,000 lines, inserted and
# deleted blocks of 10 to 200 lines). Medians of 5 runs each (hyperfine),
# the ratio Dorvan / diff, and Dorvan's peak resident memory at both sizes
# (/usr/bin/time -v). Run by hand from the source tree:
#   bench/compare_bench.sh [release-build-dir]
# The build directory is configured as a release (-O2) build when needed.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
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

declare -A dorvan_median diff_median rss
for lines in 1000000 100000; do
    a=$work/old_$lines.txt b=$work/new_$lines.txt r=$work/report_$lines.txt
    generate "$lines" "$a" "$b"
    echo "== $lines lines: $(wc -l <"$a") / $(wc -l <"$b") lines, $(stat -c %s "$a") / $(stat -c %s "$b") bytes"
    hyperfine --warmup 1 --runs 5 --ignore-failure --export-json "$work/h_$lines.json" \
        --command-name dorvan "$dorvan /old $a /new $b /out $r" \
        --command-name diff "diff $a $b" >&2
    read -r dm fm < <(python3 - "$work/h_$lines.json" <<'PY'
import json, sys
res = {r["command"]: r["median"] for r in json.load(open(sys.argv[1]))["results"]}
print(res["dorvan"], res["diff"])
PY
)
    dorvan_median[$lines]=$dm
    diff_median[$lines]=$fm
    rss[$lines]=$(/usr/bin/time -v "$dorvan" /old "$a" /new "$b" /out "$r" 2>&1 >/dev/null |
        awk -F: '/Maximum resident/ {gsub(/ /, "", $2); print $2}')
    echo "report: $(stat -c %s "$r") bytes, $(wc -l <"$r") lines; $(tail -c 400 "$r" | iconv -f CP932 -t UTF-8 | tail -2 | head -1)"
done

echo
printf '%-10s %12s %12s %8s %14s\n' lines 'dorvan (s)' 'diff (s)' ratio 'peak RSS (KB)'
for lines in 1000000 100000; do
    ratio=$(python3 -c "print(f'{${dorvan_median[$lines]} / ${diff_median[$lines]}:.2f}')")
    printf '%-10s %12.3f %12.3f %8s %14s\n' "$lines" "${dorvan_median[$lines]}" \
        "${diff_median[$lines]}" "$ratio" "${rss[$lines]}"
done
python3 -c "print(f'RSS 1M / 100k: {${rss[1000000]} / ${rss[100000]}:.3f}')"
