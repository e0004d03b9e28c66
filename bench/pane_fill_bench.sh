#!/usr/bin/env bash
# How long a pane takes to show a directory of N files (default 20000),
# against `ls -l` listing the same directory with the same time column, in
# the same run. Prints both times and the ratio, and the pane's time with an
# accessibility bridge on. The target is under 1 s for 100,000 files.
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
# With an accessibility bridge listening (a screen reader's view of the
# window), on an X server of its own, when xvfb-run and at-spi2-core are there.
a11y_ms=
launcher=/usr/libexec/at-spi-bus-launcher
if command -v xvfb-run >/dev/null && command -v dbus-run-session >/dev/null && [ -x "$launcher" ]; then
    read -r a11y_ms _ < <(xvfb-run -a dbus-run-session -- sh -c \
        "$launcher --launch-immediately & sleep 1
         QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 build/tests/ui/dorvan_pane_fill '$work/files'" \
        2>/dev/null | tail -1)
fi

best_ls=
for _ in 1 2 3 4 5; do
    start=$(date +%s%N)
    ls -l --time-style=+%Y/%m/%d\ %H:%M "$work/files" >/dev/null
    ms=$(( ($(date +%s%N) - start) / 1000000 ))
    if [ -z "$best_ls" ] || [ "$ms" -lt "$best_ls" ]; then best_ls=$ms; fi
done
[ "$best_ls" -gt 0 ] || best_ls=1
echo "pane: ${pane_ms} ms for ${rows} rows; ls -l: ${best_ls} ms; ratio $(awk "BEGIN{printf \"%.1f\", $pane_ms/$best_ls}")"
[ -z "$a11y_ms" ] || echo "pane with the accessibility bridge on: ${a11y_ms} ms"
