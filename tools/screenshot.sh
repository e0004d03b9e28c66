#!/usr/bin/env bash
# Renders docs/screenshot.png: the main window on the bundled samples after
# the text compare of samples/old/hello.c and samples/new/hello.c, drawn on
# Qt's offscreen platform (no display needed). Builds first when needed.
# Settings and outputs go to a temporary directory, never into the tree.
set -euo pipefail
cd "$(dirname "$0")/.."

[ -x build/dorvan ] && [ -x build/tests/ui/dorvan_screenshot ] || {
    cmake --preset dev >/dev/null
    cmake --build --preset dev
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" DORVAN_HOME="$work/home"
export QT_QPA_PLATFORM=offscreen TZ=Asia/Tokyo LC_ALL=C.UTF-8

result="$work/hello_c_COMP.TXT"
line=$(./build/dorvan --old samples/old/hello.c --new samples/new/hello.c --out "$result")
info=${line#*$'\t'}
mkdir -p docs
./build/tests/ui/dorvan_screenshot "$PWD/samples/old" "$PWD/samples/new" hello.c \
    docs/screenshot.png "$result" "$info" 2>/dev/null
echo "docs/screenshot.png"
