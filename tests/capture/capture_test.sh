#!/usr/bin/env bash
# The capture tool on the real presentation: the same frames every run, the frame chosen for a
# time is the first at or after it, a 20 s video with its soundtrack, and parts of the
# presentation (--from, --until) that are the full run's frames and sound.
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

# Frames before --from are played without drawing, so a late frame is the one a run that draws
# every frame from 0 gives, byte for byte; so is --times alone, which draws only what it writes.
"$capture" --size 160x120 --from 0 --times 120000 --out "$work/full" 2>/dev/null
"$capture" --size 160x120 --from 106100 --times 120000 --out "$work/from" 2>/dev/null
"$capture" --size 160x120 --times 120000 --out "$work/only" 2>/dev/null
for run in from only; do
    cmp "$work/full/frame-120000.png" "$work/$run/frame-120000.png" ||
        { echo "the frame at 120 s of the '$run' run differs from the full run's"; exit 1; }
done

# A clip from 106.1 s carries the soundtrack from 106.1 s: its sound, less the soundtrack cut
# there, is far quieter than the soundtrack (a shift of 15 ms already brings the difference
# up to the soundtrack's own level).
"$capture" --size 64x48 --video "$work/clip.mp4" --fps 30 --from 106100 --until 110000 2>/dev/null
rms() { ffmpeg -hide_banner -nostats "$@" -f null - 2>&1 | sed -n 's/.*RMS level dB: //p'; }
level=$(rms -ss 106.1 -i data/velmorath.mp3 \
    -af "atrim=0:3.5,pan=mono|c0=c0,astats=measure_perchannel=none:measure_overall=RMS_level")
difference=$(rms -i "$work/clip.mp4" -ss 106.1 -i data/velmorath.mp3 -filter_complex \
    "[0:a]atrim=0:3.5[a];[1:a]atrim=0:3.5[b];[a][b]amerge=inputs=2,pan=mono|c0=c0-c2,astats=measure_perchannel=none:measure_overall=RMS_level")
if ! awk -v l="$level" -v d="$difference" 'BEGIN { exit !(l > -40 && d < l - 15) }'; then
    echo "the clip's sound is not the soundtrack from 106.1 s (level $level dB, difference $difference dB)"
    exit 1
fi

# Statistics of a part count what was drawn: one scene, 3.9 s.
"$capture" --size 64x48 --stats --from 106100 --until 110000 >"$work/stats.txt" 2>/dev/null
scenes=$(grep -c '^| [a-z]' "$work/stats.txt" || true)
if [ "$scenes" != 2 ] || ! grep -q '^| glow ball |' "$work/stats.txt" ||
    ! grep -q 'for 3.9 s of presentation' "$work/stats.txt"; then
    cat "$work/stats.txt"
    echo "the statistics of 106.1 s to 110 s should list the glow ball alone, over 3.9 s"
    exit 1
fi
echo "capture tool: all checks passed"
