#!/usr/bin/env bash
# Fails when the desktop entry $1 draws any error, warning or hint from
# desktop-file-validate, or does not pass the chosen files (%F) to the window.
set -euo pipefail
out=$(desktop-file-validate "$1" 2>&1) || true
if [[ -n "$out" ]]; then
    echo "$out" >&2
    exit 1
fi
grep -qx 'Exec=dorvan --window %F' "$1" || { echo "$1: Exec does not take %F" >&2; exit 1; }
