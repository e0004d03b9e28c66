#!/usr/bin/env bash
# Directory compare speed, against rsync's dry run in the same run.
#
#   bench/dircomp_bench.sh [build/dorvan] [workdir] [OLD_TREE NEW_TREE]
#
# 1. Generated: a tree of 100,000 small files in nested directories against a
#    copy with 400 changes (added, deleted, touched, resized): dorvan
#    --dircomp, rsync -rn --itemize-changes, and a single-threaded
#    find -printf | sort listing of the Old tree as the floor.
# 2. Two real trees: OLD_TREE and NEW_TREE when given (for example two kernel
#    source trees); otherwise two kernel-like trees are generated (75,000
#    files in 5,000 directories of uneven depth and width, a few
#    symbolic links, the second tree a later version with about 3% of the
#    files changed).
# 3. By content: --content on two kernel source trees (the oldest and the
#    newest tree under ${DORVAN_BENCH_CACHE:-~/.cache/dorvan-bench}, as
#    bench/compare_bench.sh --kernel unpacks them; or OLD_TREE NEW_TREE),
#    whole trees, against diff -rq; the updated files must be diff's
#    "differ" files (see content_check). CONTENT=0 leaves this part out.
# 4. Ten times bigger (BIG=1, off by default: making the trees takes minutes):
#    trees of 102,000 and 1,020,000 files in 6,000 and 60,000 directories,
#    each against a copy with a few changes: time and peak memory of
#    --dircomp and --diredit (/usr/bin/time), the big/small time ratio, the
#    information file's size and rate beside cat and cp of the same file,
#    and --diredit beside a single-threaded find -printf listing of the
#    same tree (every file's name, time and size: the same walk and stats).
# 5. Cold cache: the generated pair again with the page cache dropped before
#    every run, where the machine allows it (echo 3 > /proc/sys/vm/drop_caches);
#    the script says when it does not. COLD=0 leaves this part out (dropping
#    the cache slows everything else on the machine for a while).
#
# Every figure is the median of RUNS runs (default 5) of hyperfine; the
# ratios are dorvan's median over the other command's median.
# Needs hyperfine, rsync, diff and python3.
set -euo pipefail

DORVAN=${1:-build/dorvan}
WORK=${2:-$(mktemp -d /tmp/dircomp-bench.XXXXXX)}
REAL_OLD=${3:-}
REAL_NEW=${4:-}
FILES=${FILES:-100000}
RUNS=${RUNS:-5}
DORVAN=$(realpath "$DORVAN")
[ -z "$REAL_OLD" ] || REAL_OLD=$(realpath "$REAL_OLD")
[ -z "$REAL_NEW" ] || REAL_NEW=$(realpath "$REAL_NEW")
export TZ=Asia/Tokyo LC_ALL=C.UTF-8
export DORVAN_HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/config"

mkdir -p "$WORK"
cd "$WORK"

generate_flat() {
    echo "generating $FILES files in $WORK/old and $WORK/new" >&2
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
}

generate_kernel_like() {
    echo "generating two kernel-like trees in $WORK/kold and $WORK/knew" >&2
    python3 - <<'PY'
import os, random
rnd = random.Random(61)
exts = [".c"] * 6 + [".h"] * 4 + [".S", ".txt", ".rst", ".yaml", "", ".dts", ".sh", ".py"]
stems = ["core", "main", "init", "irq", "dma", "pci", "usb", "net", "fs", "mm", "sched",
         "Kconfig", "Makefile", "README", "xt_RATEEST", "xt_rateest", "trace", "debug"]
# 5,000 directories, each hung below a random earlier one (uneven depth and
# width), then 75,000 files spread over them, the upper directories fuller.
dirs = ["kold"]
while len(dirs) < 5000:
    parent = dirs[rnd.randrange(len(dirs))]
    if parent.count("/") < 9:
        dirs.append(f"{parent}/{rnd.choice(stems).lower()}-{len(dirs)}")
for d in dirs:
    os.makedirs(d, exist_ok=True)
for n in range(75000):
    d = dirs[int(len(dirs) * rnd.random() ** 2)]
    p = f"{d}/{rnd.choice(stems)}{n}{rnd.choice(exts)}"
    with open(p, "w") as f:
        f.write("y" * rnd.randrange(4000))
    t = 1660000000 + rnd.randrange(10**7)
    os.utime(p, (t, t))
# A few links, as source trees hold: to files and into the tree.
tops = sorted(e for e in os.listdir("kold") if os.path.isdir(os.path.join("kold", e)))
os.symlink(tops[0], os.path.join("kold", "link-to-dir"))
os.symlink(os.path.join(tops[1], "nowhere"), os.path.join("kold", "dangling"))
PY
    cp -a kold knew
    python3 - <<'PY'
import os, random
rnd = random.Random(195)
paths = []
for d, _, fs in os.walk("knew"):
    paths += [os.path.join(d, f) for f in fs if not os.path.islink(os.path.join(d, f))]
paths.sort()
for p in rnd.sample(paths, len(paths) * 3 // 100):
    k = rnd.randrange(3)
    if k == 0:
        os.remove(p)
    elif k == 1:
        with open(p, "a") as f:
            f.write("changed\n")
    else:
        os.utime(p, (1700000000, 1700000000))
for p in rnd.sample(paths, 300):
    if os.path.exists(p):
        with open(p + ".new", "w") as f:
            f.write("added\n")
PY
}

# Prints the medians and dorvan's ratios from a hyperfine JSON export.
ratios() {
    python3 - "$1" <<'PY'
import json, statistics, sys
results = json.load(open(sys.argv[1]))["results"]
med = {r["command"]: statistics.median(r["times"]) for r in results}
for name, m in med.items():
    print(f"  {name:12s} median {m * 1000:8.1f} ms")
d = med["dorvan"]
for name, m in med.items():
    if name != "dorvan":
        print(f"  dorvan / {name}: {d / m:.2f}")
PY
}

# bench NAME OLD NEW [extra hyperfine arguments]
bench() {
    local name=$1 old=$2 new=$3
    shift 3
    "$DORVAN" --dircomp "$old" "$new" --out "report-$name.lst" >/dev/null
    echo "== $name: $(tail -c 260 "report-$name.lst" | iconv -f CP932 -t UTF-8 | tail -1 | sed 's/ *$//')"
    echo "   rsync items: $(rsync -rn --itemize-changes "$old/" "$new/" | wc -l)"
    hyperfine --style basic --runs "$RUNS" --warmup 1 "$@" --export-json "$name.json" \
        -n dorvan "'$DORVAN' --dircomp '$old' '$new' --out 'report-$name.lst'" \
        -n rsync "rsync -rn --itemize-changes '$old/' '$new/' >/dev/null" \
        -n find-floor "find '$old' -printf '%P %s %T@\n' | sort >/dev/null" >/dev/null
    ratios "$name.json"
}

[ -d old ] || generate_flat
bench files-100k old new

if [ -n "$REAL_OLD" ] && [ -n "$REAL_NEW" ]; then
    bench real-trees "$REAL_OLD" "$REAL_NEW"
else
    [ -d kold ] || generate_kernel_like
    echo "(no trees given: kernel-like trees generated)"
    bench kernel-like kold knew
fi

# generate_big DIR TOPS: TOPS x 1000 directories of 17 files each, then a
# copy DIR-new with 3 files grown, 3 added and 3 deleted.
generate_big() {
    local dir=$1 tops=$2
    [ -d "$dir-new" ] && return
    echo "generating $dir: $((tops * 17000)) files in $((tops * 1000)) directories" >&2
    python3 - "$dir" "$tops" <<'PY'
import os, sys
root, tops = sys.argv[1], int(sys.argv[2])
i = 0
for t in range(tops):
    for s in range(1000):
        d = f"{root}/mod{t:03d}/pkg{s:04d}"
        os.makedirs(d)
        for k in range(17):
            p = f"{d}/source_file_{k:02d}.txt"
            with open(p, "w") as f:
                f.write("z" * (i % 97))
            os.utime(p, (1700000000 + i, 1700000000 + i))
            i += 1
PY
    cp -a "$dir" "$dir-new.part"
    for i in 1 2 3; do
        echo x >>"$dir-new.part/mod00$i/pkg0001/source_file_03.txt"
        echo n >"$dir-new.part/mod00$i/added.txt"
        rm "$dir-new.part/mod00$i/pkg0002/source_file_04.txt"
    done
    mv "$dir-new.part" "$dir-new"
}

# measure_run NAME COMMAND...: the median wall time of RUNS runs and the
# largest peak resident size among them.
measure_run() {
    local name=$1
    shift
    local times=() peak=0
    for _ in $(seq "$RUNS"); do
        /usr/bin/time -f '%e %M' -o time.txt "$@" >/dev/null
        read -r t m <time.txt
        times+=("$t")
        [ "$m" -gt "$peak" ] && peak=$m
    done
    local median
    median=$(printf '%s\n' "${times[@]}" | sort -g | sed -n "$(((RUNS + 1) / 2))p")
    echo "$name $median $peak"
}

big_part() {
    generate_big small 6
    generate_big big 60
    local results=()
    for size in small big; do
        results+=("$(measure_run "dircomp-$size" "$DORVAN" --dircomp $size $size-new --out "report-$size.lst")")
        results+=("$(measure_run "diredit-$size" "$DORVAN" --diredit $size --out "$size.ddf")")
        results+=("$(measure_run "cat-ddf-$size" cat "$size.ddf")")
        results+=("$(measure_run "cp-ddf-$size" cp "$size.ddf" "copy-$size.ddf")")
        results+=("$(measure_run "find-printf-$size" sh -c \
            "find '$size/' -printf '%P,%TY/%Tm/%Td %TT,%s\\n' >find-$size.txt")")
    done
    python3 - "$(stat -c %s big.ddf)" "${results[@]}" <<'PY'
import sys
ddf = int(sys.argv[1])
r = {}
for line in sys.argv[2:]:
    name, t, peak = line.split()
    r[name] = (float(t), int(peak))
    print(f"  {name:16s} median {float(t):7.2f} s  peak {int(peak) / 1024:7.1f} MB")
for job in ("dircomp", "diredit"):
    s, b = r[job + "-small"][0], r[job + "-big"][0]
    print(f"  {job} 1,020,000 / 102,000 files: {b / s:.1f} x (goal at most 11)")
print(f"  dircomp peak for the 1,020,000-file pair: {r['dircomp-big'][1] / 1024:.0f} MB (goal under 250)")
t = r["diredit-big"][0]
print(f"  information file {ddf / 1e6:.0f} MB in {t:.2f} s: {ddf / 1e6 / t:.0f} MB/s of output; "
      f"cat reads it in {r['cat-ddf-big'][0]:.2f} s, cp writes it in {r['cp-ddf-big'][0]:.2f} s")
for size in ("small", "big"):
    d, f = r[f"diredit-{size}"][0], r[f"find-printf-{size}"][0]
    print(f"  diredit / find -printf of the same tree ({size}): {d:.2f} / {f:.2f} s = {d / f:.2f}")
PY
}

# Dorvan's updated files against diff -rq's "differ" files, over the paths
# both treat as one file on both sides: diff follows a link to a directory
# and lists what lies below it, Dorvan lists the link itself (judged by its
# target); both are counted apart.
content_check() {
    python3 - "$@" <<'PY'
import os, sys
report, difftext, old, new = sys.argv[1:5]
updated = set()
before = "更新 前-> "
for line in open(report, encoding="cp932", errors="replace"):
    if line.startswith(before):
        p = line[len(before):].split("  Date(")[0].rstrip()
        updated.add(p[len(old) + 1:])
differ = set()
for line in open(difftext, errors="surrogateescape"):
    if line.startswith("Files ") and line.endswith(" differ\n"):
        differ.add(line[6:-8].split(" and " + new + "/")[0][len(old) + 1:])
def through_link(root, p):
    d = os.path.dirname(p)
    while d:
        if os.path.islink(os.path.join(root, d)):
            return True
        d = os.path.dirname(d)
    return False
def one_file(p):
    return all(os.path.lexists(os.path.join(r, p)) and not os.path.isdir(os.path.join(r, p))
               and not through_link(r, p) for r in (old, new))
u = {p for p in updated if one_file(p)}
d = {p for p in differ if one_file(p)}
print(f"   updated {len(updated)}, diff differ {len(differ)}; on common files: "
      f"{len(u)} / {len(d)}, only dorvan {len(u - d)}, only diff {len(d - u)}")
print(f"   apart: {len(updated - u)} links to directories updated by dorvan, "
      f"{len(differ - d)} files below linked directories listed by diff")
for p in sorted(u ^ d)[:10]:
    print("   MISMATCH", p)
print("   content check:", "PASS" if u == d else "FAIL")
PY
}

kernel_trees() {
    local cache=${DORVAN_BENCH_CACHE:-$HOME/.cache/dorvan-bench}
    ls -d "$cache"/linux-source-*/tree 2>/dev/null | sort -V | sed -n '1p;$p'
}

if [ "${CONTENT:-1}" = 0 ]; then
    echo "== content: left out (CONTENT=0)"
else
    if [ -n "$REAL_OLD" ] && [ -n "$REAL_NEW" ]; then
        c_old=$REAL_OLD c_new=$REAL_NEW
    else
        mapfile -t trees < <(kernel_trees)
        c_old=${trees[0]:-} c_new=${trees[1]:-}
    fi
    if [ -z "$c_old" ] || [ "$c_old" = "$c_new" ]; then
        echo "== content: no two trees (run bench/compare_bench.sh --kernel once)"
    else
        "$DORVAN" --dircomp "$c_old" "$c_new" --out report-content.lst --content \
            --set PrintDCompLen=300 >/dev/null
        echo "== content: $(tail -c 400 report-content.lst | iconv -f CP932 -t UTF-8 | tail -1 | sed 's/ *$//')"
        diff -rq "$c_old" "$c_new" >diff-content.txt || true
        content_check report-content.lst diff-content.txt "$c_old" "$c_new"
        hyperfine --style basic --runs "$RUNS" --warmup 1 -i --export-json content.json \
            -n dorvan "'$DORVAN' --dircomp '$c_old' '$c_new' --out report-content.lst --content" \
            -n diff-rq "diff -rq '$c_old' '$c_new' >/dev/null" \
            -n dorvan-time-size "'$DORVAN' --dircomp '$c_old' '$c_new' --out report-ts.lst" >/dev/null
        ratios content.json
    fi
fi

if [ "${BIG:-0}" = 1 ]; then
    echo "== ten times bigger"
    big_part
else
    echo "== ten times bigger: left out (BIG=1 runs it)"
fi

if [ "${COLD:-1}" = 0 ]; then
    echo "== cold cache: left out (COLD=0)"
elif sync && echo 3 >/proc/sys/vm/drop_caches 2>/dev/null; then
    bench cold-100k old new --prepare 'sync; echo 3 > /proc/sys/vm/drop_caches'
else
    echo "== cold cache: not measured, this machine does not let the page cache be dropped"
fi
