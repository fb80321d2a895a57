#!/usr/bin/env bash
# The capture tool on the real presentation: the same frames every run, the frame chosen for a
# time is the first at or after it, and a 20 s video with its soundtrack.
set -euo pipefail
capture=$1
folder=$2  # holds data/
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$folder"

"$capture" --size 320x240 --times 1000,2003 --out "$work/a" 2>"$work/a.log"
"$capture" --size 320x240 --times 2003,1000 --out "$work/b" 2>"$work/b.log"
for t in 1000 2003; do
    cmp "$work/a/frame-$t.png" "$work/b/frame-$t.png" || { echo "frame $t differs between runs"; exit 1; }
done
# Frames start every 15 ms from 0: 1000 ms is shown by the frame at 1005, 2003 ms by 2010.
grep -q "frame-1000.png (frame at 1005 ms)" "$work/a.log" || { cat "$work/a.log"; echo "1000 ms"; exit 1; }
grep -q "frame-2003.png (frame at 2010 ms)" "$work/a.log" || { cat "$work/a.log"; echo "2003 ms"; exit 1; }

"$capture" --size 320x240 --video "$work/v.mp4" --fps 30 --until 20000 2>/dev/null
frames=$(ffprobe -v error -select_streams v:0 -count_frames -show_entries stream=nb_read_frames \
    -of csv=p=0 "$work/v.mp4")
audio=$(ffprobe -v error -select_streams a -show_entries stream=codec_type -of csv=p=0 "$work/v.mp4")
# Frames at 0, 33, 67, ..., 20000 ms: the one at 20000 ms is the last.
if [ "$frames" != 601 ]; then
    echo "expected 601 video frames, got $frames"
    exit 1
fi
if [ "$audio" != audio ]; then
    echo "the video has no audio stream"
    exit 1
fi
