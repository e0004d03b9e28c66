#!/usr/bin/env bash
# The layer check passes on the tree as it is and fails on a copy with one
# include planted against the arrows (an engine reaching up into jobs/).
set -euo pipefail
top=$1
"$top/tools/check_layers.sh" "$top/src" >/dev/null
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp -r "$top/src" "$tmp/src"
echo '#include "jobs/CompDispatch.h"' >>"$tmp/src/charset/Sjis.cpp"
if "$top/tools/check_layers.sh" "$tmp/src" 2>"$tmp/err"; then
    echo "a planted upward include passed the check" >&2
    exit 1
fi
grep -q 'charset must not include jobs' "$tmp/err"
