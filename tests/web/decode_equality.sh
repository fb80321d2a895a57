#!/usr/bin/env bash
# The WebAssembly decoder gives the Linux decoder's pixels: every picture of data/ decoded by
# zrk_dump built with em++ (scripts/build-web.sh) and run under node, compared byte for byte
# with the Linux build's.
# usage: decode_equality.sh LINUX_ZRK_DUMP DATA_DIR WASM_ZRK_DUMP_JS
set -euo pipefail
linux_dump="$1" data="$2" wasm_dump="$3"
. "$(dirname "$0")/../decode/compare_decodes.sh"

[ -f "$wasm_dump" ] ||
    { echo "no WebAssembly build of zrk_dump at $wasm_dump (scripts/build-web.sh makes it)" >&2; exit 1; }
decode_wasm() { node "$wasm_dump" "$@"; }
compare_decodes WebAssembly "$linux_dump" "$data" decode_wasm
