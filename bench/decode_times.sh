#!/usr/bin/env bash
# Processor time of decoding the 22 pictures of data/: natively (g++, the x87 unit), natively
# with the integer emulation (OSTREL_CODEC_PORTABLE), and as WebAssembly under node (em++, the
# emulation). Each picture is decoded REPEATS times from memory and its shortest time counts.
# usage: bench/decode_times.sh [DATA_DIR] [REPEATS] [BUILD_DIR]
#   (defaults: build/data, 10, build/decode-bench)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
data="$(realpath "${1:-$root/build/data}")"
repeats="${2:-10}"
build="$(realpath -m "${3:-$root/build/decode-bench}")"

shopt -s nullglob
pictures=("$data"/*.zrk)
[ ${#pictures[@]} -gt 0 ] || { echo "no pictures in $data" >&2; exit 1; }

# Debian's Emscripten finds its JavaScript modules (acorn) only on this path, offline.
export NODE_PATH=/usr/share/nodejs
cmake -S "$root/tests/decode" -B "$build/native" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake -S "$root/tests/decode" -B "$build/portable" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DOSTREL_CODEC_PORTABLE=ON >/dev/null
emcmake cmake -S "$root/tests/decode" -B "$build/wasm" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    >/dev/null
for kind in native portable wasm; do
    cmake --build "$build/$kind" -j2 --target zrk_time >/dev/null
done

"$build/native/zrk_time" "$repeats" "${pictures[@]}" >"$build/native.txt"
"$build/portable/zrk_time" "$repeats" "${pictures[@]}" >"$build/portable.txt"
node "$build/wasm/zrk_time.js" "$repeats" "${pictures[@]}" >"$build/wasm.txt"

# One line per picture and the sums: milliseconds of processor time, and wasm / native.
paste "$build/native.txt" "$build/portable.txt" "$build/wasm.txt" | awk '
    BEGIN { printf "%-16s %10s %10s %10s %8s\n", "picture", "native", "portable", "wasm", "ratio" }
    { name = $1; sub(".*/", "", name)
      printf "%-16s %10.1f %10.1f %10.1f %8.2f\n", name, $2, $4, $6, $6 / $2 }'
