#!/usr/bin/env bash
# The Windows decoder gives the Linux decoder's pixels: every picture of data/ decoded by both
# builds, compared byte for byte.
# usage: decode_equality.sh LINUX_ZRK_DUMP WINDOWS_ZRK_DUMP.exe WINE_RUN DATA_DIR
set -euo pipefail
linux_dump="$1" windows_dump="$2" wine_run="$3" data="$4"

[ -x "$linux_dump" ] || { echo "no Linux build of zrk_dump at $linux_dump" >&2; exit 1; }
shopt -s nullglob
pictures=("$data"/*.zrk)
[ ${#pictures[@]} -eq 22 ] || { echo "expected 22 pictures in $data, found ${#pictures[@]}" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/linux" "$work/windows"

"$linux_dump" "$work/linux" "${pictures[@]}"
# Wine reaches the Unix file system through drive Z:.
"$wine_run" "$windows_dump" "Z:$work/windows" "${pictures[@]/#/Z:}"

status=0
for picture in "${pictures[@]}"; do
    name="$(basename "$picture" .zrk).raw"
    if [ ! -f "$work/windows/$name" ]; then
        echo "FAIL $name: the Windows build wrote nothing" >&2
        status=1
    elif ! cmp "$work/linux/$name" "$work/windows/$name"; then
        status=1
    fi
done
[ $status -eq 0 ] && echo "${#pictures[@]} pictures decode to the same bytes on Linux and Windows"
exit $status
