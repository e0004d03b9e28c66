#!/usr/bin/env bash
# Builds the Debian package of Dorvan (build-release/dorvan_VERSION_ARCH.deb)
# from the release preset, then checks it without installing it: the files
# it holds, the dependencies dpkg-shlibdeps found, and the programs unpacked
# into a scratch directory (dorvan --version, the help found beside the
# programs, the window started on Qt's offscreen platform).
#
#   tools/package.sh            build and check
#   tools/package.sh --install  also apt-get install the package, run
#                               dorvan --version and the window from /usr/bin,
#                               and remove the package again (for a fresh
#                               Debian 12 machine or container; needs root)
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install_missing.sh dpkg-dev file

cmake --preset release -DDORVAN_BUILD_TESTS=OFF >/dev/null
cmake --build --preset release -j"${JOBS:-8}"
(cd build-release && rm -f dorvan_*.deb && cpack -G DEB >/dev/null)
deb=$(ls build-release/dorvan_*.deb)
echo "package: $deb"
dpkg-deb --field "$deb" Package Version Depends Recommends

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dpkg-deb -x "$deb" "$scratch/root"
for f in usr/bin/dorvan usr/bin/dorvan-window usr/share/man/man1/dorvan.1.gz \
         usr/share/dorvan/Dorvan.html usr/share/applications/dorvan.desktop; do
    [[ -f "$scratch/root/$f" ]] || { echo "missing in the package: $f" >&2; exit 1; }
done
file "$scratch/root/usr/bin/dorvan" | grep -q stripped || { echo "not stripped" >&2; exit 1; }
dpkg-deb --field "$deb" Depends | grep -q libqt6widgets6 || { echo "no Qt dependency" >&2; exit 1; }

# Runs dorvan --version and the window from bin/ with a private home; the
# window counts as working when it is still up after a few seconds.
smoke() {
    local bin=$1
    "$bin/dorvan" --version
    "$bin/dorvan" --help | grep -F "The full help:"
    local home="$scratch/home"
    mkdir -p "$home"
    local status=0
    HOME="$home" XDG_CONFIG_HOME="$home/config" DORVAN_HOME="$home/dorvan" \
        QT_QPA_PLATFORM=offscreen timeout 5 "$bin/dorvan" >"$scratch/window.log" 2>&1 || status=$?
    if [[ $status -ne 124 ]]; then
        echo "the window ended with status $status:" >&2
        cat "$scratch/window.log" >&2
        exit 1
    fi
    echo "window: up for 5 s"
}
smoke "$scratch/root/usr/bin"

if [[ "${1:-}" == "--install" ]]; then
    apt-get install -y "./$deb"
    smoke /usr/bin
    apt-get remove -y dorvan
fi
echo "package checked: $deb"
