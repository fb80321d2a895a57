#!/usr/bin/env bash
# The layer rule holds in this build: for each layer, a source that includes a header of its own
# layer compiles with the layer's include set, and one that includes a header of a layer above
# it fails, and fails because that header is not found.
# usage: upward_include.sh BUILD_DIR LAYER:HEADER_ABOVE...
set -uo pipefail
build="$1"
shift
failures=0
for probe in "$@"; do
    layer="${probe%%:*}"
    above="${probe#*:}"
    if ! out="$(cmake --build "$build" --target "probe_${layer}_own" 2>&1)"; then
        echo "FAIL $layer: its own header does not compile; the probe proves nothing:"
        echo "$out" | tail -n 20
        failures=$((failures + 1))
        continue
    fi
    if out="$(cmake --build "$build" --target "probe_${layer}_above" 2>&1)"; then
        echo "FAIL $layer: an include of $above compiles"
        failures=$((failures + 1))
    elif ! grep -q -e "$above.*No such file" -e "'$above' file not found" <<<"$out"; then
        echo "FAIL $layer: the probe of $above failed for another reason:"
        echo "$out" | tail -n 20
        failures=$((failures + 1))
    else
        echo "ok   $layer cannot include $above"
    fi
done
exit $((failures > 0))
