#!/usr/bin/env bash
# Builds the browser version into build-web/: index.html and its files, ostrel.js and
# ostrel.wasm, and the data package (ostrel-data.js + ostrel.data). Serve that folder, e.g.
# `cd build-web && python3 -m http.server`, and open the address it prints.
# usage: build-web.sh [LINUX_BUILD]   (the Linux build whose data/ it packs; build/ unless given)
set -euo pipefail
cd "$(dirname "$0")/.."
LINUX_BUILD="$(realpath -m "${1:-build}")"

bash scripts/setup.sh web

# Debian's Emscripten finds its JavaScript modules (acorn) only on this path, offline.
export NODE_PATH=/usr/share/nodejs

# data/ comes from the Linux build's generators.
if [ ! -f "$LINUX_BUILD/data/velmorath.mp3" ]; then
    if [ "$LINUX_BUILD" != "$PWD/build" ]; then
        echo "build-web: no data/ in $LINUX_BUILD: build it first" >&2
        exit 1
    fi
    bash scripts/build.sh
fi

emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DOSTREL_LINUX_BUILD="$LINUX_BUILD" >/dev/null
cmake --build build-web -j"$(nproc)"
# The decoder's dump tool under node, which the tests compare with the Linux build's decoder.
emcmake cmake -S tests/decode -B build-web/decode-tools -G Ninja -DCMAKE_BUILD_TYPE=Release \
    >/dev/null
cmake --build build-web/decode-tools -j"$(nproc)" --target zrk_dump
