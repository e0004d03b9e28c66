#!/usr/bin/env bash
# Directory compare speed: a generated tree of 100,000 small files in nested
# directories against a copy with a few hundred changes (added, deleted,
# touched, resized). Times dorvan --dircomp beside rsync's dry run on the same
# trees, and a find | sort listing of one tree as the floor.
#
#   bench/dircomp_bench.sh [build/dorvan] [workdir]
# Needs hyperfine and rsync.
set -euo pipefail

DORVAN=${1:-build/dorvan}
WORK=${2:-$(mktemp -d /tmp/dircomp-bench.XXXXXX)}
FILES=${FILES:-100000}
DORVAN=$(realpath "$DORVAN")
export TZ=Asia/Tokyo LC_ALL=C.UTF-8
export DORVAN_HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/config"

mkdir -p "$WORK"
cd "$WORK"
if [ ! -d old ]; then
    echo "generating $FILES files in $WORK/old" >&2
    python3 - "$FILES" <<'PY'
import os, sys
n = int(sys.argv[1])
for i in range(n):
    # 100 top directories, 10 below each, 100 files per leaf
    d = f"old/d{i % 100:03d}/s{(i // 100) % 10}"
    if i < 1000:
        os.makedirs(d, exist_ok=True)
    p = f"{d}/file{i:06d}.txt"
    with open(p, "w") as f:
        f.write("x" * (i % 200))
    os.utime(p, (1700000000 + i, 1700000000 + i))
PY
    cp -a old new
    # 100 added, 100 deleted, 100 touched, 100 resized
    for i in $(seq 0 99); do
        echo new > "new/d$(printf %03d $i)/s0/added$i.txt"
        rm -f "new/d$(printf %03d $i)/s1/file$(printf %06d $((i + 100 * (1 + 10 * i))))".txt || true
        touch -d '2024-01-01 00:00:00' "new/d$(printf %03d $i)/s2/file$(printf %06d $((i + 100 * (2 + 10 * i))))".txt || true
        echo resized >> "new/d$(printf %03d $i)/s3/file$(printf %06d $((i + 100 * (3 + 10 * i))))".txt || true
    done
fi

"$DORVAN" --dircomp old new --out report.lst >/dev/null
tail -c 260 report.lst | iconv -f CP932 -t UTF-8 | tail -1
rsync -rn --itemize-changes old/ new/ | wc -l | sed 's/^/rsync items: /'

hyperfine --warmup 2 --runs 10 \
    -n dorvan "'$DORVAN' --dircomp old new --out report.lst" \
    -n rsync "rsync -rn --itemize-changes old/ new/ >/dev/null" \
    -n find-floor "find old -printf '%P %s %T@\n' | sort >/dev/null"
