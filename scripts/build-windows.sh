#!/usr/bin/env bash
# Cross-builds the Windows program into build-win/. SDL2 and mpg123 come from Debian's source
# packages and GoogleTest from the sources libgtest-dev installs; all three are built once with
# the same toolchain into build-win/deps/prefix and reused while that folder is there.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT="$PWD"
TOOLCHAIN="$ROOT/cmake/mingw-w64-x86_64.cmake"
DEPS="$ROOT/build-win/deps"
PREFIX="$DEPS/prefix"
JOBS="$(nproc)"

# The cross compiler, Wine and the source package lists, where missing.
bash scripts/setup-windows.sh

# Every failing step stops the script and names itself.
set -E
shopt -s inherit_errexit
trap 'echo "build-windows: failed at line $LINENO: $BASH_COMMAND" >&2' ERR
# shellcheck source=scripts/windows-deps.sh
source scripts/windows-deps.sh

if [ ! -f "$PREFIX/.complete" ]; then
    start=$SECONDS
    build_deps
    log "dependencies built in $((SECONDS - start)) s"
fi

# data/, the icon and the Linux decoder the tests compare with come from the Linux build.
if [ ! -d build/data ] || [ ! -x build/tests/zrk_dump ] || [ ! -f build/resources/ostrel.ico ]; then
    bash scripts/build.sh
fi

export OSTREL_WIN_PREFIX="$PREFIX"
cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_PREFIX_PATH="$PREFIX" \
    -DOSTREL_LINUX_BUILD="$ROOT/build" >/dev/null
cmake --build build-win -j"$JOBS"
