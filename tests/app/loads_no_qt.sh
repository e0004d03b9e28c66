#!/usr/bin/env bash
# Fails when the program named by $1 needs a Qt library: the command-line
# program must start without loading the window's libraries.
set -euo pipefail
if readelf -d "$1" | grep NEEDED | grep -q 'libQt'; then
    echo "$1 needs Qt:" >&2
    readelf -d "$1" | grep NEEDED | grep 'libQt' >&2
    exit 1
fi
