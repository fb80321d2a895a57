#!/usr/bin/env bash
# Folds what the fuzz runs in a build folder found (build/fuzz/work/TARGET) into the target's
# corpus in the tree, keeping only the inputs that reach code the corpus does not yet reach, so
# that the next run, anywhere, starts from there. Commit the new files in tests/fuzz/corpus/.
# Arguments: the fuzz build folder (build/fuzz), the target.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?fuzz build folder}
target=${2:?target}
corpus="$here/corpus/$target"
mkdir -p "$corpus"
before=$(find "$corpus" -type f | wc -l)
"$build/${target}_fuzzer" -merge=1 -rss_limit_mb=2048 -timeout=20 "$corpus" "$build/work/$target" \
    2>/dev/null
echo "keep_corpus: $target: $before -> $(find "$corpus" -type f | wc -l) inputs in $corpus"
