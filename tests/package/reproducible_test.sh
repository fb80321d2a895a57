#!/usr/bin/env bash
# A second package run from the same commit gives the same bytes as the first: the archives
# and SHA256SUMS (which also covers the Debian package).
# usage: reproducible_test.sh BUILD_DIR FIRST_OUT
set -euo pipefail
build=$(realpath "$1")
first=$(realpath "$2")
root=$(dirname "$(realpath "$0")")/../..
second=$(mktemp -d)
trap 'rm -rf "$second"' EXIT
bash "$root/scripts/package.sh" --build "$build" --out "$second" >/dev/null
failures=0 compared=0
# The first run's files must all be there: a missing one is a failure, not a file skipped.
for f in "$first"/*.tar.gz "$first"/*.zip "$first/SHA256SUMS"; do
    if [ ! -e "$f" ]; then
        echo "FAIL: $f is missing from the first run"
        failures=$((failures + 1))
        continue
    fi
    compared=$((compared + 1))
    if cmp -s "$f" "$second/$(basename "$f")"; then
        echo "ok: $(basename "$f") identical"
    else
        echo "FAIL: $(basename "$f") differs"
        failures=$((failures + 1))
    fi
done
diff "$first/SHA256SUMS" "$second/SHA256SUMS" || true
# SHA256SUMS, compared above, names every package (the Debian one too): it must list them all.
listed=$(awk '{ print $2 }' "$first/SHA256SUMS" 2>/dev/null | wc -l)
if [ "$listed" -lt 3 ]; then
    echo "FAIL: SHA256SUMS lists $listed packages; the archives, the zip and the Debian package expected"
    failures=$((failures + 1))
fi
echo "$compared files compared"
[ "$failures" -eq 0 ] && [ "$compared" -ge 3 ]
