#!/usr/bin/env bash
# Character-code conversion speed and memory. Run by hand from the source tree:
#   bench/convert_bench.sh [release-build-dir] [size-in-MB]
# (default: build-release, 1024 MB; needs about 7 times the size in free
# disk space under ${TMPDIR:-/tmp}).
#
# 1. Conversion: a generated UTF-8 Japanese text (CR LF line ends, every
#    character with a code page 932 form) into Shift_JIS lines, exactly as
#    the compare reads an input in the automatic mode (ReadInCharset: judge
#    the code, convert line by line while the input is read in blocks). The
#    driver is tests/charset/ConvertBench.cpp, a tiny program around
#    ReadInCharset that writes the lines with CR LF to a file; it is timed
#    in the same hyperfine run as `iconv -f UTF-8 -t CP932` on the same
#    file, both from the page cache and both writing a file in the same
#    directory. The two outputs must be byte for byte the same.
#    Goals: peak memory under 32 MB; time at most 1.0 x iconv's.
# 2. A pair of such files (New differs in one line per 64 MB) compared end
#    to end by `dorvan --old --new` under FULLAUTO(遅め) (both converted
#    while they are compared, nothing written beside them), against the
#    same pair in Shift_JIS compared in the standard mode.
#    Goals: time at most 1.3 x the Shift_JIS pair's, peak memory under
#    32 MB, no file left or made beside the inputs.
# 3. One line of 256 MB in EUC-JP compared under CharsetCode=EUC-JP, and
#    the same line in Shift_JIS unconverted. Goal: the converted compare's
#    peak at most 2 x the line + the 1 MB block above what the program
#    holds for a pair of short files, as the unconverted one.
# Also shown: `dorvan --detect` on the big file against a 1 KB file
# (detection reads only the head of a file).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-release}
size_mb=${2:-1024}
if [ ! -x "$build/dorvan" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target dorvan charset_convert_bench >/dev/null
bench=$(realpath "$build/tests/charset/charset_convert_bench")
dorvan=$(realpath "$build/dorvan")
work=$(mktemp -d "${TMPDIR:-/tmp}/dorvan-convbench-XXXXXX")
trap 'rm -rf "$work"' EXIT
export DORVAN_HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
auto='CharsetCode=FULLAUTO(遅め)'

# Old: a 64 MB block of random lines repeated; New: the same with one line
# changed in each repetition.
old=$work/old.txt new=$work/new.txt
python3 - "$old" "$new" "$size_mb" <<'PY'
import random, sys
random.seed(11)
words = ["日本語", "の", "テキスト", "を", "比較", "する", "。", "、", "漢字", "ひらがな",
         "カタカナ", "ｶﾀｶﾅ", "ＡＢＣ", "①", "ⅰ", "〜", "−", "MOVE", "A", "TO", "B.",
         "if", "(x)", "{", "}", "//", "123", " ", "  "]
total = int(sys.argv[3]) << 20
block_size = min(total, 64 << 20)
lines, size = [], 0
while size < block_size:
    line = "".join(random.choice(words) for _ in range(random.randint(0, 24))).encode() + b"\r\n"
    lines.append(line)
    size += len(line)
block = b"".join(lines)
offsets = [0]
for l in lines:
    offsets.append(offsets[-1] + len(l))
with open(sys.argv[1], "wb") as old, open(sys.argv[2], "wb") as new:
    written = 0
    while written < total:
        old.write(block)
        k = random.randrange(len(lines))
        start = offsets[k]
        new.write(block[:start] + b"changed " + block[start:])
        written += len(block)
PY
head -c 1024 "$old" >"$work/small.txt"
echo "input: $(stat -c %s "$old") bytes, $(wc -l <"$old") lines"

echo "== 1. conversion"
iconv -f UTF-8 -t CP932 "$old" >"$work/out.iconv"
"$bench" "$old" 'FULLAUTO(遅め)' "$work/out.dorvan"
cmp "$work/out.iconv" "$work/out.dorvan" && echo "outputs identical"
rm -f "$work/out.dorvan"
hyperfine --warmup 1 --runs 5 --export-json "$work/conv.json" \
    --command-name iconv "iconv -f UTF-8 -t CP932 $old > $work/out.iconv" \
    --command-name ReadInCharset "$bench $old 'FULLAUTO(遅め)' $work/out.dorvan"
rm -f "$work/out.iconv" "$work/out.dorvan"

peak() { # command... -> peak resident set in KB
    /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F: '/Maximum resident/ {gsub(/ /, "", $2); print $2}'
}
conv_rss=$(peak "$bench" "$old" 'FULLAUTO(遅め)' "$work/out.dorvan")
rm -f "$work/out.dorvan"
iconv_rss=$(peak iconv -f UTF-8 -t CP932 "$old")

echo "== 2. pair compared end to end"
iconv -f UTF-8 -t CP932 "$old" >"$work/old.sjis"
iconv -f UTF-8 -t CP932 "$new" >"$work/new.sjis"
hyperfine --warmup 1 --runs 3 --ignore-failure --export-json "$work/pair.json" \
    --command-name 'UTF-8 pair, FULLAUTO' \
    "$dorvan --set '$auto' --old $old --new $new --out $work/r_utf8.txt" \
    --command-name 'Shift_JIS pair' "$dorvan --old $work/old.sjis --new $work/new.sjis --out $work/r_sjis.txt"
pair_rss=$(peak "$dorvan" --set "$auto" --old "$old" --new "$new" --out "$work/r_utf8.txt")
sjis_rss=$(peak "$dorvan" --old "$work/old.sjis" --new "$work/new.sjis" --out "$work/r_sjis.txt")
echo "report: $(stat -c %s "$work/r_utf8.txt") bytes; files named like a converted copy: $(ls -a "$work" | grep -c '_UTF-8' || true)"
rm -f "$work/old.sjis" "$work/new.sjis" "$work/r_utf8.txt" "$work/r_sjis.txt"

echo "== 3. one line of 256 MB"
python3 - "$work/line.euc" "$work/line.sjis" <<'PY'
import sys
unit = "日本語テキストabc"
n = (256 << 20) // len(unit.encode("euc-jp"))
open(sys.argv[1], "wb").write(unit.encode("euc-jp") * n + b"\n")
open(sys.argv[2], "wb").write(unit.encode("cp932") * n + b"\n")
PY
printf 'abc\n' >"$work/short.txt"
line_bytes=$(stat -c %s "$work/line.euc")
line_rss=$(peak "$dorvan" --set CharsetCode=EUC-JP --old "$work/line.euc" --new "$work/short.txt" --out "$work/r_line.txt")
plain_rss=$(peak "$dorvan" --set CharsetCode= --old "$work/line.sjis" --new "$work/short.txt" --out "$work/r_line.txt")
base_rss=$(peak "$dorvan" --set CharsetCode=EUC-JP --old "$work/short.txt" --new "$work/short.txt" --out "$work/r_line.txt")
rm -f "$work/line.euc" "$work/line.sjis"

echo "== detection reads only the head"
hyperfine --warmup 3 --runs 20 -N \
    --command-name 'dorvan --detect 1 KB' "$dorvan --detect $work/small.txt" \
    --command-name "dorvan --detect ${size_mb} MB" "$dorvan --detect $old"

python3 - "$work/conv.json" "$work/pair.json" "$conv_rss" "$iconv_rss" "$pair_rss" "$sjis_rss" \
    "$line_bytes" "$line_rss" "$plain_rss" "$base_rss" <<'PY'
import json, sys
def medians(path):
    return {r["command"]: r["median"] for r in json.load(open(path))["results"]}
conv, pair = medians(sys.argv[1]), medians(sys.argv[2])
conv_rss, iconv_rss, pair_rss, sjis_rss, line_bytes, line_rss, plain_rss, base_rss = (
    int(x) for x in sys.argv[3:11])
ratio = conv["ReadInCharset"] / conv["iconv"]
print()
print(f"conversion: ReadInCharset {conv['ReadInCharset']:.2f} s, iconv {conv['iconv']:.2f} s, "
      f"ratio {ratio:.2f} (goal <= 1.0): {'met' if ratio <= 1.0 else 'MISSED'}")
print(f"conversion peak memory: {conv_rss / 1024:.1f} MB (goal < 32 MB: "
      f"{'met' if conv_rss < 32 * 1024 else 'MISSED'}); iconv {iconv_rss / 1024:.1f} MB")
u, s = pair["UTF-8 pair, FULLAUTO"], pair["Shift_JIS pair"]
print(f"pair compare: UTF-8 under FULLAUTO {u:.2f} s, Shift_JIS {s:.2f} s, ratio {u / s:.2f} "
      f"(goal <= 1.3: {'met' if u / s <= 1.3 else 'MISSED'})")
print(f"pair compare peak memory: {pair_rss / 1024:.1f} MB (goal < 32 MB: "
      f"{'met' if pair_rss < 32 * 1024 else 'MISSED'}); Shift_JIS pair {sjis_rss / 1024:.1f} MB")
bound = 2 * line_bytes + (1 << 20) + base_rss * 1024
print(f"256 MB line: converted peak {line_rss / 1024:.0f} MB ({line_rss * 1024 / line_bytes:.2f} x the line; "
      f"goal <= {bound / (1 << 20):.0f} MB: {'met' if line_rss * 1024 <= bound else 'MISSED'}), "
      f"unconverted {plain_rss / 1024:.0f} MB ({plain_rss * 1024 / line_bytes:.2f} x)")
PY
