#!/usr/bin/env bash
# Builds the browser version into build-web/: index.html and its files, ostrel.js and
# ostrel.wasm, and the data package (ostrel-data.js + ostrel.data). Serve that folder, e.g.
# `cd build-web && python3 -m http.server`, and open http://localhost:8000/.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT="$PWD"

# Debian's Emscripten finds its JavaScript modules (acorn) only on this path, offline.
export NODE_PATH=/usr/share/nodejs

# data/ comes from the Linux build's generators.
if [ ! -f build/data/velmorath.mp3 ]; then
    bash scripts/build.sh
fi

emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DOSTREL_LINUX_BUILD="$ROOT/build" >/dev/null
cmake --build build-web -j"$(nproc)"
