#!/usr/bin/env bash
# The man page $1 renders without a warning from groff or man, and names
# every option that the program $2 lists in its --help.
set -euo pipefail
page=$1
program=$2
status=0
warnings=$( { groff -ww -man -Tutf8 -z "$page"; } 2>&1 )
warnings+=$( { MANWIDTH=80 man -l --warnings "$page" >/dev/null; } 2>&1 )
if [[ -n "$warnings" ]]; then
    echo "$page: warnings:" >&2
    echo "$warnings" >&2
    status=1
fi
for option in $("$program" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u); do
    if ! grep -qF -- "${option//-/\\-}" "$page"; then
        echo "$page: $option of --help is not in the man page" >&2
        status=1
    fi
done
exit $status
