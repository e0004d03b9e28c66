#!/usr/bin/env bash
# Installs the Debian packages Dorvan needs when they are missing, then
# configures (warnings as errors) and builds into build/. Works as root and,
# through sudo, as a normal user.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install_missing.sh g++ cmake ninja-build pkg-config qt6-base-dev libicu-dev libgtest-dev libgmock-dev fonts-noto-cjk qt6-translations-l10n poppler-utils man-db desktop-file-utils rsync

cmake --preset dev >/dev/null
cmake --build --preset dev
