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
failures=0
for f in "$first"/*.tar.gz "$first"/*.zip "$first/SHA256SUMS"; do
    [ -e "$f" ] || continue
    if cmp -s "$f" "$second/$(basename "$f")"; then
        echo "ok: $(basename "$f") identical"
    else
        echo "FAIL: $(basename "$f") differs"
        failures=$((failures + 1))
    fi
done
diff "$first/SHA256SUMS" "$second/SHA256SUMS" || true
[ "$failures" -eq 0 ]
