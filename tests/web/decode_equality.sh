#!/usr/bin/env bash
# The WebAssembly decoder gives the Linux decoder's pixels: every picture of data/ decoded by
# zrk_dump built with em++ and run under node, compared byte for byte with the Linux build's.
# usage: decode_equality.sh LINUX_ZRK_DUMP DATA_DIR WASM_BUILD_DIR
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
linux_dump="$1" data="$2" build="$3"

[ -x "$linux_dump" ] || { echo "no Linux build of zrk_dump at $linux_dump" >&2; exit 1; }
shopt -s nullglob
pictures=("$data"/*.zrk)
[ ${#pictures[@]} -eq 22 ] || { echo "expected 22 pictures in $data, found ${#pictures[@]}" >&2; exit 1; }

# Debian's Emscripten finds its JavaScript modules (acorn) only on this path, offline.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S "$here/../decode" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j2 --target zrk_dump

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/linux" "$work/wasm"

"$linux_dump" "$work/linux" "${pictures[@]}"
node "$build/zrk_dump.js" "$work/wasm" "${pictures[@]}"

status=0
for picture in "${pictures[@]}"; do
    name="$(basename "$picture" .zrk).raw"
    if [ ! -f "$work/wasm/$name" ]; then
        echo "FAIL $name: the WebAssembly build wrote nothing" >&2
        status=1
    elif ! cmp "$work/linux/$name" "$work/wasm/$name"; then
        status=1
    fi
done
[ $status -eq 0 ] && echo "${#pictures[@]} pictures decode to the same bytes on Linux and in WebAssembly"
exit $status
