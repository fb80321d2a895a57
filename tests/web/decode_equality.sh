#!/usr/bin/env bash
# The WebAssembly decoder gives the Linux decoder's pixels: every picture of data/ decoded by
# zrk_dump built with em++ and run under node, compared byte for byte with the Linux build's.
# usage: decode_equality.sh LINUX_ZRK_DUMP DATA_DIR WASM_ZRK_DUMP_JS
set -euo pipefail
linux_dump="$1" data="$2" wasm_dump="$3"

[ -x "$linux_dump" ] || { echo "no Linux build of zrk_dump at $linux_dump" >&2; exit 1; }
[ -f "$wasm_dump" ] || { echo "no WebAssembly build of zrk_dump at $wasm_dump (scripts/build-web.sh makes it)" >&2; exit 1; }
shopt -s nullglob
pictures=("$data"/*.zrk)
[ ${#pictures[@]} -eq 22 ] || { echo "expected 22 pictures in $data, found ${#pictures[@]}" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/linux" "$work/wasm"

"$linux_dump" "$work/linux" "${pictures[@]}"
node "$wasm_dump" "$work/wasm" "${pictures[@]}"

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
