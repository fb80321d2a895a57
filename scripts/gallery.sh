#!/usr/bin/env bash
# Redraws docs/images/gallery.jpg: six frames of the presentation at 800 x 600, halved and set
# three by two. Needs a build (build/ostrel-capture, build/data/) and ffmpeg.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -x build/ostrel-capture ] || { echo "gallery: no build/ostrel-capture: run bash scripts/build.sh first" >&2; exit 1; }
command -v ffmpeg >/dev/null || { echo "gallery: needs ffmpeg (apt-get install ffmpeg)" >&2; exit 1; }
times=(14000 70000 120000 184000 245000 285000)
frames=$(mktemp -d)
trap 'rm -rf "$frames"' EXIT
(cd build && ./ostrel-capture --size 800x600 --times "$(IFS=,; echo "${times[*]}")" \
    --out "$frames")
inputs=()
for t in "${times[@]}"; do
    inputs+=(-i "$frames/frame-$t.png")
done
ffmpeg -loglevel error -y "${inputs[@]}" -filter_complex \
    "xstack=inputs=6:layout=0_0|w0_0|w0+w1_0|0_h0|w0_h0|w0+w1_h0,scale=1200:600" \
    -frames:v 1 -q:v 3 docs/images/gallery.jpg
