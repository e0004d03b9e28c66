#!/usr/bin/env bash
# Renders docs/screenshot.png: the main window on (a copy of) the bundled
# samples after the text compare of old/hello.c and new/hello.c was run from
# the window, drawn on Qt's offscreen platform (no display needed). Builds
# first when needed.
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

# The samples are copied, so the compare's report is written beside the copy.
cp -r samples "$work/samples"
mkdir -p "$XDG_CONFIG_HOME/Tenmarsh"
printf '[Option]\nStartMsg=0\n' >"$XDG_CONFIG_HOME/Tenmarsh/Dorvan.conf"
mkdir -p docs
./build/tests/ui/dorvan_screenshot "$work/samples/old" "$work/samples/new" hello.c \
    docs/screenshot.png 2>/dev/null
echo "docs/screenshot.png"
