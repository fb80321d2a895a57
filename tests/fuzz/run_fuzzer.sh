#!/usr/bin/env bash
# Fuzzes one target for a bounded time with the fuzzers the build made (tests/fuzz: clang,
# libFuzzer, ASan, UBSan).
# Arguments: the fuzz build folder (build/fuzz), the target (zrk_decode, zrk_file, zrk_arithmetic,
# mp3_length, picture_files), seconds (default 60).
# A run starts from the target's corpus kept in tests/fuzz/corpus/, its regression cases, the
# seeds the build wrote and what earlier runs in this build folder found (build/fuzz/work/).
# An input that crashes, hangs or runs out of memory is copied to tests/fuzz/regressions/TARGET/,
# which the unit tests replay: commit it with its fix.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?fuzz build folder}
target=${2:?target}
seconds=${3:-60}
fuzzer="$build/${target}_fuzzer"
if [ ! -x "$fuzzer" ]; then
    echo "run_fuzzer: $fuzzer is not built (cmake -DOSTREL_FUZZERS=ON, clang and its fuzzer runtime)" >&2
    exit 2
fi

work="$build/work/$target"
findings="$build/findings/$target"
regressions="$here/regressions/$target"
mkdir -p "$work" "$findings"
# New inputs go to the first folder; the others are only read.
folders=("$work")
for folder in "$here/corpus/$target" "$regressions"; do
    [ -d "$folder" ] && folders+=("$folder")
done
case "$target" in
zrk_decode | zrk_file) folders+=("$build/seeds/zrk") ;;
zrk_arithmetic) folders+=("$build/seeds/zrk_arithmetic") ;;
esac
options=()
[ -f "$here/dictionaries/$target.dict" ] && options+=(-dict="$here/dictionaries/$target.dict")

# -rss_limit_mb bounds a runaway allocation, -timeout a hang.
status=0
"$fuzzer" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=20 -print_final_stats=1 \
    -artifact_prefix="$findings/" "${options[@]}" "${folders[@]}" || status=$?

shopt -s nullglob
found=("$findings"/crash-* "$findings"/timeout-* "$findings"/oom-* "$findings"/leak-*)
if [ ${#found[@]} -gt 0 ]; then
    mkdir -p "$regressions"
    for input in "${found[@]}"; do
        cp "$input" "$regressions/"
        # The log keeps the input too, for a run whose folders are thrown away.
        echo "run_fuzzer: kept $(basename "$input") ($(stat -c %s "$input") bytes) in $regressions"
        [ "$(stat -c %s "$input")" -le 4096 ] && echo "  base64: $(base64 -w0 "$input")"
        rm "$input"
    done
    [ "$status" -ne 0 ] || status=1
fi
exit "$status"
