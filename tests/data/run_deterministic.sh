#!/usr/bin/env bash
# The generators make the same bytes on every run: paint and compose again into a scratch
# folder and compare with the build's data/.
set -euo pipefail
painter=$1
soundtrack=$2
data=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$painter" "$scratch" >/dev/null
"$soundtrack" "$scratch/velmorath.mp3" >/dev/null
status=0
for file in "$data"/*.zrk "$data"/velmorath.mp3; do
    name=$(basename "$file")
    if ! cmp -s "$file" "$scratch/$name"; then
        echo "differs between runs: $name"
        status=1
    fi
done
count=$(ls "$scratch" | wc -l)
if [ "$count" -ne 23 ]; then
    echo "expected 23 files, made $count"
    status=1
fi
exit $status
