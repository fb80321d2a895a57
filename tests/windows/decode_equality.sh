#!/usr/bin/env bash
# The Windows decoder gives the Linux decoder's pixels: every picture of data/ decoded by both
# builds, compared byte for byte.
# usage: decode_equality.sh LINUX_ZRK_DUMP WINDOWS_ZRK_DUMP.exe WINE_RUN DATA_DIR
set -euo pipefail
linux_dump="$1" windows_dump="$2" wine_run="$3" data="$4"
. "$(dirname "$0")/../decode/compare_decodes.sh"

# Wine reaches the Unix file system through drive Z:.
decode_windows() {
    local out=$1
    shift
    "$wine_run" "$windows_dump" "Z:$out" "${@/#/Z:}"
}
compare_decodes Windows "$linux_dump" "$data" decode_windows
