#!/usr/bin/env bash
# Checks that the include arrows between the folders of src/ run one way:
#   core <- settings <- charset <- report <- compare | stepcount | dircompare | view
#        <- jobs <- ui <- app
# A folder may include its own headers and those of any folder of a lower
# rank; folders of one rank (compare, stepcount, dircompare, view) stay apart.
# view (reading Dorvan's outputs for the viewer and --cat) sits beside the
# engines: it reads what they write and knows none of them.
# Usage: tools/check_layers.sh [SRC_DIR]   (default: src beside this script)
set -euo pipefail
src=${1:-"$(dirname "$0")/../src"}

declare -A rank=(
    [core]=0 [settings]=1 [charset]=2 [report]=3
    [compare]=4 [stepcount]=4 [dircompare]=4 [view]=4
    [jobs]=5 [ui]=6 [app]=7
)

status=0
for dir in "$src"/*/; do
    folder=$(basename "$dir")
    if [ -z "${rank[$folder]+x}" ]; then
        echo "layers: src/$folder has no place in the layer order" >&2
        status=1
        continue
    fi
    while IFS= read -r hit; do
        file=${hit%%:*}
        rest=${hit#*:}
        line=${rest%%:*}
        target=$(sed -E 's/.*#include[[:space:]]*"([^/"]+)\/.*/\1/' <<<"${rest#*:}")
        [ "$target" = "$folder" ] && continue
        [ -z "${rank[$target]+x}" ] && continue
        if [ "${rank[$target]}" -ge "${rank[$folder]}" ]; then
            echo "layers: ${file#"$src"/}:$line: $folder must not include $target" >&2
            status=1
        fi
    done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^/"]+/' "$dir" || true)
done
[ $status -eq 0 ] && echo "layers: every include runs downwards"
exit $status
