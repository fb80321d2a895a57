#!/usr/bin/env bash
# "Dim flashing lights" on a range of the show that flashes (200 s to 208 s, 203 s to 205 s the
# worst): the flash analysis finds seconds over three flashes without the option and none with
# it; frames before the dimming eases in and after it has eased out are the frames without the
# option, byte for byte; a dimmed frame still shows the scene, darker.
set -euo pipefail
capture=$1
folder=$2  # holds data/
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$folder"

over() { # kind, analysis output: the seconds over three flashes
    sed -n "s/^$1 flashes: .*seconds over three flashes: \([0-9]*\);.*/\1/p" "$2"
}
range=(--size 160x120 --from 200000 --until 208000)
"$capture" "${range[@]}" --flashes >"$work/plain.txt" 2>/dev/null
"$capture" "${range[@]}" --flashes --dim-flashes >"$work/dimmed.txt" 2>/dev/null
plain=$(over General "$work/plain.txt") dimmed=$(over General "$work/dimmed.txt")
red=$(over Red "$work/dimmed.txt")
echo "seconds over three general flashes: $plain without the option, $dimmed with it; red: $red"
if [ -z "$plain" ] || [ "$plain" -lt 1 ]; then
    cat "$work/plain.txt"; echo "the range should flash over the threshold without the option"; exit 1
fi
if [ "$dimmed" != 0 ] || [ "$red" != 0 ]; then
    cat "$work/dimmed.txt"; echo "the range still flashes over the threshold with the option"; exit 1
fi

# 199000: before the easing in (from 200700); 204000: dimmed; 209500: after the easing out
# (the span is 201 s to 208 s).
times=199000,204000,209500
"$capture" --size 160x120 --times "$times" --out "$work/a" 2>/dev/null
"$capture" --size 160x120 --times "$times" --out "$work/b" --dim-flashes 2>/dev/null
for t in 199000 209500; do
    cmp "$work/a/frame-$t.png" "$work/b/frame-$t.png" || { echo "frame $t differs with the option"; exit 1; }
done
mean() {
    ffmpeg -loglevel error -i "$1" -f rawvideo -pix_fmt gray - | od -An -tu1 -v |
        awk '{ for (i = 1; i <= NF; i++) { s += $i; n++ } } END { printf "%d", s / n }'
}
plainMean=$(mean "$work/a/frame-204000.png") dimmedMean=$(mean "$work/b/frame-204000.png")
echo "mean grey at 204 s: $plainMean without the option, $dimmedMean with it"
if [ "$dimmedMean" -ge "$plainMean" ] || [ "$dimmedMean" -lt $((plainMean / 5)) ]; then
    echo "the dimmed frame should be darker than the frame without the option, not black"; exit 1
fi
