#!/usr/bin/env bash
# Installs the build tree $1 into a scratch prefix and checks what a user
# gets: every file in its place, the programs stripped, and, after the tree
# is moved to another prefix, the help still found beside the programs and
# dorvan still handing the window to its own dorvan-window.
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "install tree: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$scratch/a" >"$scratch/log" 2>&1 || { cat "$scratch/log" >&2; fail "cmake --install failed"; }
for f in bin/dorvan bin/dorvan-window share/man/man1/dorvan.1.gz share/dorvan/Dorvan.html \
         share/applications/dorvan.desktop share/icons/hicolor/scalable/apps/dorvan.svg \
         share/doc/dorvan/README.md; do
    [[ -f "$scratch/a/$f" ]] || fail "$f is not installed"
done
for p in dorvan dorvan-window; do
    if readelf -S "$scratch/a/bin/$p" | grep -q '\.symtab'; then fail "bin/$p is not stripped"; fi
done
[[ -z "$(find "$scratch/a" -name '*.a' -o -name '*.h' -o -name '*_tests')" ]] || fail "libraries, headers or tests installed"

mv "$scratch/a" "$scratch/b"
bin=$scratch/b/bin
"$bin/dorvan" --version | grep -qx 'dorvan [0-9.]*' || fail "dorvan --version"
"$bin/dorvan" --help | grep -qF "The full help: $scratch/b/share/dorvan/Dorvan.html" \
    || fail "dorvan --help does not name the help beside the moved programs"
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$bin/dorvan" 2>&1) && fail "a window without a display"
[[ "$out" == *"no display"* ]] || fail "dorvan did not reach dorvan-window: $out"
desktop-file-validate "$scratch/b/share/applications/dorvan.desktop"
[[ -z "$( { MANWIDTH=80 man -l --warnings "$scratch/b/share/man/man1/dorvan.1.gz" >/dev/null; } 2>&1)" ]] \
    || fail "the installed man page renders with warnings"
