#!/usr/bin/env bash
# The show's frames against references drawn once and reviewed by eye (tests/reference/README.md):
# the capture tool draws the moments in times.txt at 160 x 120, and each frame's pixels must be
# the reference's exactly. A frame that differs is kept beside the log with its PSNR, to look at.
# usage: check_references.sh OSTREL_CAPTURE BUILD_FOLDER [--renew]
#   --renew: write the frames into tests/reference/ instead (then look at every one of them).
set -u
capture=$(realpath "$1")
folder=$(realpath "$2") # holds data/
renew=${3:-}
here=$(dirname "$(realpath "$0")")
times=$(grep -v '^#' "$here/times.txt" | cut -d' ' -f1 | paste -sd,)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$folder" && "$capture" --size 160x120 --times "$times" --out "$work") >"$work/log" 2>&1 ||
    { cat "$work/log"; echo "FAIL: the capture tool failed"; exit 1; }
if [ "$renew" = --renew ]; then
    cp "$work"/frame-*.png "$here/"
    echo "renewed $(ls "$work"/frame-*.png | wc -l) references in $here"
    exit 0
fi

# The pixels as raw RGB, so that a PNG writer's choices do not matter, only what was drawn.
pixels() { ffmpeg -loglevel error -i "$1" -f rawvideo -pix_fmt rgb24 -; }
failures=0 checked=0
for t in ${times//,/ }; do
    reference=$here/frame-$t.png drawn=$work/frame-$t.png
    if [ ! -e "$reference" ] || [ ! -e "$drawn" ]; then
        echo "FAIL: $t ms: $( [ -e "$reference" ] || echo "no reference") $( [ -e "$drawn" ] || echo "not drawn")"
        failures=$((failures + 1))
        continue
    fi
    checked=$((checked + 1))
    if ! cmp -s <(pixels "$reference") <(pixels "$drawn"); then
        psnr=$(ffmpeg -loglevel error -i "$drawn" -i "$reference" -lavfi psnr -f null - 2>&1 |
            sed -n 's/.*average:\([^ ]*\).*/\1/p')
        echo "FAIL: $t ms ($(grep "^$t " "$here/times.txt" | cut -d' ' -f2-)): the frame differs from its reference, PSNR ${psnr:-?} dB"
        failures=$((failures + 1))
    fi
done
[ "$failures" -eq 0 ] || { echo "$failures of $checked frames differ"; exit 1; }
echo "ok: $checked frames match their references pixel for pixel"
