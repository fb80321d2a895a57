#!/usr/bin/env bash
# Builds the codec's fuzzers with clang (libFuzzer, ASan, UBSan), makes their seed corpus with
# the encoder and fuzzes one of them for a bounded time.
# Arguments: build directory, seconds (default 60), fuzzer: decode (default) or arithmetic (the
# integer emulation against the x87 unit).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?build directory}
seconds=${2:-60}
fuzzer=${3:-decode}
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j2
case "$fuzzer" in
decode) corpus="$build/corpus" crashes="$build/crashes" ;;
arithmetic) corpus="$build/corpus-arithmetic" crashes="$build/crashes-arithmetic" ;;
*) echo "run_fuzzer: no fuzzer named $fuzzer" >&2; exit 2 ;;
esac
rm -rf "$corpus" "$crashes"
mkdir -p "$corpus" "$crashes"
if [ "$fuzzer" = decode ]; then
    "$build/zrk_fuzz_seeds" "$corpus"
else
    mkdir -p "$build/seed-files"
    "$build/zrk_fuzz_seeds" "$build/seed-files" "$corpus"
fi
cd "$crashes"
# -rss_limit_mb bounds a runaway allocation; findings land in the crashes folder as crash-* files.
"$build/zrk_${fuzzer}_fuzzer" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=20 \
    -print_final_stats=1 "$corpus"
