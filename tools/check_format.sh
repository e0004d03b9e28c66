#!/usr/bin/env bash
# Checks that every C++ file of the repository is formatted by the committed
# .clang-format (clang-format 14). Reports the files that are not; changes
# nothing. Usage: tools/check_format.sh
set -euo pipefail
cd "$(dirname "$0")/.."
format=$(command -v clang-format-14 || command -v clang-format)
git ls-files -z '*.cpp' '*.h' | xargs -0 "$format" --dry-run --Werror
