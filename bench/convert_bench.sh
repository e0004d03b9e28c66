#!/usr/bin/env bash
# Character-code conversion speed. Run by hand:
#   bench/convert_bench.sh [build-dir] [size-in-MB]
#
# What is measured: the conversion of a generated UTF-8 Japanese text (CR LF
# line ends, every character with a code page 932 form) into its Shift_JIS
# copy, exactly as the compare reads an input in the automatic mode
# (ReadInCharset: read the file whole, judge the code, convert line by line,
# write the copy). The driver is tests/charset/ConvertBench.cpp, a tiny
# program around ReadInCharset that keeps the copy; it is compared in the
# same hyperfine run with `iconv -f UTF-8 -t CP932` on the same file, both
# from the page cache and both writing a file in the same directory. The two
# outputs must be byte for byte the same. Goal: ratio <= 1.5.
#
# Also shown: the peak memory of one conversion (/usr/bin/time -v; the input
# is held once, nothing else grows with it) and `dorvan --detect` on the big
# file against a 1 KB file (detection reads only the head of a file).
set -euo pipefail

build=${1:-build}
size_mb=${2:-100}
cmake --build "$build" --target dorvan charset_convert_bench >/dev/null
bench=$(realpath "$build/tests/charset/charset_convert_bench")
dorvan=$(realpath "$build/dorvan")
work=$(mktemp -d /tmp/dorvan-convbench-XXXXXX)
trap 'rm -rf "$work"' EXIT
export DORVAN_HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data

big=$work/big.txt
python3 - "$big" "$size_mb" <<'PY'
import random, sys
random.seed(11)
words = ["日本語", "の", "テキスト", "を", "比較", "する", "。", "、", "漢字", "ひらがな",
         "カタカナ", "ｶﾀｶﾅ", "ＡＢＣ", "①", "ⅰ", "〜", "−", "MOVE", "A", "TO", "B.",
         "if", "(x)", "{", "}", "//", "123", " ", "  "]
target = int(sys.argv[2]) << 20
out, size = [], 0
while size < target:
    line = "".join(random.choice(words) for _ in range(random.randint(0, 24))).encode()
    line += b"\r\n"
    out.append(line)
    size += len(line)
open(sys.argv[1], "wb").write(b"".join(out))
PY
small=$work/small.txt
head -c 1024 "$big" > "$small"
ls -l "$big"
echo "lines: $(wc -l < "$big")"

iconv -f UTF-8 -t CP932 "$big" > "$work/out.iconv"
"$bench" "$big" 'FULLAUTO(遅め)' "$work/out.dorvan"
cmp "$work/out.iconv" "$work/out.dorvan" && echo "outputs identical"
"$dorvan" --detect "$big"

hyperfine --warmup 2 --runs 10 \
    --command-name 'iconv -f UTF-8 -t CP932' "iconv -f UTF-8 -t CP932 $big > $work/out.iconv" \
    --command-name 'ReadInCharset FULLAUTO' "$bench $big 'FULLAUTO(遅め)' $work/out.dorvan"

hyperfine --warmup 3 --runs 30 -N \
    --command-name 'dorvan --detect 1 KB' "$dorvan --detect $small" \
    --command-name "dorvan --detect ${size_mb} MB" "$dorvan --detect $big"

echo "peak memory:"
/usr/bin/time -v "$bench" "$big" 'FULLAUTO(遅め)' "$work/out.dorvan" 2>&1 >/dev/null |
    grep -E 'Maximum resident|Elapsed'
/usr/bin/time -v iconv -f UTF-8 -t CP932 "$big" 2>&1 >/dev/null |
    grep -E 'Maximum resident|Elapsed'
