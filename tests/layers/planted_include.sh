#!/usr/bin/env bash
# The layer check passes on the tree as it is and fails on copies with one
# include planted against the arrows: an engine reaching up into jobs/, and
# the report reader reaching across into an engine beside it.
set -euo pipefail
top=$1
"$top/tools/check_layers.sh" "$top/src" >/dev/null
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
plant() { # file include expected-message
    rm -rf "$tmp/src"
    cp -r "$top/src" "$tmp/src"
    echo "#include \"$2\"" >>"$tmp/src/$1"
    if "$top/tools/check_layers.sh" "$tmp/src" 2>"$tmp/err"; then
        echo "a planted include of $2 in $1 passed the check" >&2
        exit 1
    fi
    grep -q "$3" "$tmp/err"
}
plant charset/Sjis.cpp jobs/CompDispatch.h 'charset must not include jobs'
plant view/Search.cpp compare/Driver.h 'view must not include compare'
