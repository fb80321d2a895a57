#!/usr/bin/env bash
# Builds the decoder fuzzer with clang (libFuzzer, ASan, UBSan), makes its seed corpus with the
# encoder and fuzzes for a bounded time. Arguments: build directory, seconds (default 60).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?build directory}
seconds=${2:-60}
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j2
corpus="$build/corpus"
rm -rf "$corpus" "$build/crashes"
mkdir -p "$corpus" "$build/crashes"
"$build/zrk_fuzz_seeds" "$corpus"
cd "$build/crashes"
# -rss_limit_mb bounds a runaway allocation; findings land in crashes/ as crash-* files.
"$build/zrk_decode_fuzzer" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=20 \
    -print_final_stats=1 "$corpus"
