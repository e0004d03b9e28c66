#!/usr/bin/env bash
# Step counter speed: `dorvan --stepcount` on a generated 1 GB text against
# `wc -l` on the same file, both from the page cache (hyperfine), and the
# peak memory of one run (/usr/bin/time -v). Run by hand:
#   bench/stepcount_bench.sh [build-dir] [size-in-MB]
set -euo pipefail

build=${1:-build}
size_mb=${2:-1024}
dorvan=$(realpath "$build/dorvan")
work=$(mktemp -d /tmp/dorvan-stepbench-XXXXXX)
trap 'rm -rf "$work"' EXIT
export DORVAN_HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data

# Source-like lines of 1 to 120 bytes, mostly CR LF with some lone LF and
# lone CR, Shift_JIS comment bytes included; one 64 MB block repeated.
block=$work/block.txt
python3 - "$block" <<'PY'
import random, sys
random.seed(7)
ends = [b"\r\n"] * 8 + [b"\n", b"\r"]
words = [b"MOVE", b"A", b"TO", b"B.", b"if", b"(x)", b"{", b"}", b"\x93\xfa\x96\x7b\x8c\xea", b"//", b"*>"]
out, size = [], 0
while size < 64 << 20:
    line = b" ".join(random.choice(words) for _ in range(random.randint(0, 20)))[:120]
    line += random.choice(ends)
    out.append(line)
    size += len(line)
open(sys.argv[1], "wb").write(b"".join(out))
PY
big=$work/big.txt
: > "$big"
while [ "$(stat -c %s "$big")" -lt $((size_mb << 20)) ]; do cat "$block" >> "$big"; done
truncate -s $((size_mb << 20)) "$big"
rm -f "$block"
ls -l "$big"

"$dorvan" --stepcount "$big" --out "$work/report.txt"
iconv -f CP932 -t UTF-8 "$work/report.txt"

hyperfine --warmup 2 --runs 10 \
    --command-name 'wc -l' "wc -l $big" \
    --command-name 'dorvan --stepcount' "$dorvan --stepcount $big --out $work/report.txt"

echo "peak memory:"
/usr/bin/time -v "$dorvan" --stepcount "$big" --out "$work/report.txt" 2>&1 >/dev/null |
    grep -E 'Maximum resident|Elapsed'
/usr/bin/time -v wc -l "$big" 2>&1 >/dev/null | grep -E 'Maximum resident|Elapsed'
