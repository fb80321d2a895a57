#!/usr/bin/env bash
# The capture tool on the real presentation: the same frames every run, the frame chosen for a
# time is the first at or after it, a 20 s video with its soundtrack and the tags video sites
# read, video frames that show the 15 ms steps at their designed speed, parts of the
# presentation (--from, --until) that are the full run's frames and sound, and failed or
# interrupted runs that leave every earlier file as it was.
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
# What video sites read: H.264 High 4:2:0 tagged BT.709 in limited range, the index (moov)
# before the media data, AAC-LC at 48 kHz.
tags=$(ffprobe -v error -show_entries \
    stream=codec_name,profile,pix_fmt,color_space,color_transfer,color_primaries,color_range,sample_rate \
    -of compact=p=0:nk=1 "$work/v.mp4" | tr '\n' ' ')
if [ "$tags" != "h264|High|yuv420p|tv|bt709|bt709|bt709 aac|LC|48000 " ]; then
    echo "stream tags: $tags"
    exit 1
fi
first_box=$(ffprobe -v trace "$work/v.mp4" 2>&1 | grep -o "type:'\(moov\|mdat\)'" | head -1)
if [ "$first_box" != "type:'moov'" ]; then
    echo "the index is not at the start of the file (first: $first_box)"
    exit 1
fi
# Closed GOPs of half a second and the default quality: x264 writes its settings into the stream.
for setting in open_gop=0 keyint=15 crf=17.0; do
    grep -aq " $setting " "$work/v.mp4" || { echo "the encoder's settings lack $setting"; exit 1; }
done
# --crf reaches the encoder, at both ends of its range.
for crf in 1 51; do
    "$capture" --size 64x48 --video "$work/crf$crf.mp4" --crf "$crf" --until 300 2>/dev/null
    written=$(grep -ao " crf=[0-9.]* " "$work/crf$crf.mp4" | sort -u | tr -d ' ')
    [ "$written" = "crf=$crf.0" ] || { echo "--crf $crf: the encoder was given '$written'"; exit 1; }
done
# Decoded as tagged, the last frame (20 s, the step at 19995 ms) is the frame drawn, in its
# colours, levels and place: halved (so 4:2:0's halved colour does not count) it comes within
# 36 dB of the drawing (40 dB here).
"$capture" --size 320x240 --times 19995 --out "$work/tag" 2>/dev/null
# Whether VIDEO's frame INDEX and the drawn PNG, both halved to HALF_SIZE (W:H), come within
# 36 dB; `psnr` holds the figure.
frame_is_drawing() {
    psnr=$(ffmpeg -hide_banner -nostats -i "$1" -i "$3" -lavfi \
        "[0:v]select='eq(n,$2)',format=rgb24,scale=$4:flags=area[a];
         [1:v]format=rgb24,scale=$4:flags=area[b];[a][b]psnr" -f null - </dev/null 2>&1 |
        sed -n 's/.* average:\([0-9.inf]*\).*/\1/p')
    awk -v p="$psnr" 'BEGIN { exit !(p == "inf" || p > 36) }'
}
if ! frame_is_drawing "$work/v.mp4" 600 "$work/tag/frame-19995.png" 160:120; then
    echo "the decoded video frame is $psnr dB from the drawn one"
    exit 1
fi

# Designed motion at any frame rate: from 1 s to 4 s a video runs 200 steps of 15 ms (66 2/3 per
# second of music), and its frame at T is, byte for byte, the frame of the last step at or
# before T. The lossless master decodes to exactly the pixels drawn.
# Cases: fps | frame of the clip (from 1 s) | the step it shows. At 60 fps frame 100 is at
# 1666.7 ms, frame 120 at 2000 ms (the step at 1995, not 2010); at 25 fps frame 41 at 1640 ms.
rgb() { ffmpeg -nostdin -v error -i "$1" -vf "select='eq(n,$2)'" -frames:v 1 -f rawvideo -pix_fmt rgb24 -; }
while read -r fps index step; do
    "$capture" --size 160x120 --video "$work/m$fps.mkv" --lossless --fps "$fps" --from 1000 \
        --until 4000 2>"$work/m$fps.log"
    grep -q "200 of them from the first frame's to the last's over 3.000 s of music: 66.67 steps" \
        "$work/m$fps.log" || { cat "$work/m$fps.log"; echo "$fps fps: not 200 steps in 3 s"; exit 1; }
    "$capture" --size 160x120 --times "$step" --out "$work/m$fps" 2>/dev/null
    cmp <(rgb "$work/m$fps.mkv" "$index") <(rgb "$work/m$fps/frame-$step.png" 0) ||
        { echo "$fps fps: frame $index is not the frame at $step ms"; exit 1; }
done <<'CASES'
60 40 1665
60 60 1995
25 16 1635
CASES

# --shutter: a video frame is the mean of the steps since the last frame's, rounded to nearest.
# At 30 fps from 1 s, frame 1 (1033.3 ms) is the mean of the steps at 1005 and 1020 ms.
"$capture" --size 160x120 --video "$work/s.mkv" --lossless --shutter --fps 30 --from 1000 \
    --until 1100 2>/dev/null
"$capture" --size 160x120 --times 1005,1020 --out "$work/s" 2>/dev/null
rgb "$work/s.mkv" 1 >"$work/s.rgb"
rgb "$work/s/frame-1005.png" 0 >"$work/s1005.rgb"
rgb "$work/s/frame-1020.png" 0 >"$work/s1020.rgb"
python3 - "$work/s.rgb" "$work/s1005.rgb" "$work/s1020.rgb" <<'PY' ||
import sys
video, a, b = (open(p, 'rb').read() for p in sys.argv[1:])
mean = bytes((x + y + 1) // 2 for x, y in zip(a, b))
sys.exit(0 if a != b and video == mean else 1)
PY
    { echo "--shutter: frame 1 is not the mean of the steps at 1005 and 1020 ms"; exit 1; }

# --supersample 2: a frame is the drawing at twice the size with each 2 x 2 block averaged. The
# reference is that average of the frame drawn at 160 x 120, rounded to nearest; ffmpeg's area
# scaler computes it in fixed point and is one level off on about one value in eight (1703 of
# 14400 measured), never more. Taking one pixel of each block instead is 83 levels off here.
"$capture" --size 80x60 --supersample 2 --video "$work/ss.mkv" --lossless --fps 30 --from 1000 \
    --until 1100 2>/dev/null
"$capture" --size 160x120 --times 1020 --out "$work/ss" 2>/dev/null
rgb "$work/ss.mkv" 1 >"$work/ss.rgb"
rgb "$work/ss/frame-1020.png" 0 >"$work/ss-big.rgb"
python3 - "$work/ss.rgb" "$work/ss-big.rgb" <<'PY' ||
import sys
small, big = (open(p, 'rb').read() for p in sys.argv[1:])
def at(x, y, c):
    return big[(y * 160 + x) * 3 + c]
worst = max(abs(small[(y * 80 + x) * 3 + c] -
                (at(2 * x, 2 * y, c) + at(2 * x + 1, 2 * y, c) + at(2 * x, 2 * y + 1, c) +
                 at(2 * x + 1, 2 * y + 1, c) + 2) // 4)
            for y in range(60) for x in range(80) for c in range(3))
print(f"--supersample 2: at most {worst} levels from the 2 x 2 means of the large drawing")
sys.exit(0 if len(small) == 80 * 60 * 3 and worst <= 1 else 1)
PY
    { echo "--supersample 2: frame 1 is not the 2 x 2 means of the frame drawn at 160 x 120"; exit 1; }

# 2880 x 2160, the 4:3 size for publishing: the video has that size, and its frame is the
# drawing (within 36 dB, as above).
"$capture" --size 2880x2160 --video "$work/big.mp4" --fps 30 --from 1000 --until 1100 2>/dev/null
size=$(ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0 \
    "$work/big.mp4")
[ "$size" = "2880,2160" ] || { echo "the 2880 x 2160 video is $size"; exit 1; }
"$capture" --size 2880x2160 --times 1095 --out "$work/big" 2>/dev/null
if ! frame_is_drawing "$work/big.mp4" 3 "$work/big/frame-1095.png" 1440:1080; then
    echo "the 2880 x 2160 video's frame is $psnr dB from the drawn one"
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
# No file is ever lost. Each case runs in a folder whose data/ is the build's: the earlier
# files must come out as they were, no temporary file may stay, the exit code is the one given.
faults=$work/faults
mkdir -p "$faults/frames" "$faults/bin"
ln -s "$folder/data" "$faults/data"
head -c 50000 /dev/urandom >"$faults/keep.orig"
cp "$faults/keep.orig" "$faults/frames/frame-300000.png"
ln -s data/velmorath.mp3 "$faults/tune.mp4"
sum_inputs() { cat data/* "$capture" | md5sum; }
# An ffmpeg that takes a few frames, leaves half a file and fails.
cat >"$faults/bin/ffmpeg" <<'FAKE'
#!/bin/sh
for last; do :; done
head -c 100000 >/dev/null
printf 'half a video' >"${last#file:}"
exit 1
FAKE
chmod +x "$faults/bin/ffmpeg"
# Until the process catches SIGHUP, SIGINT and SIGTERM (bits 1, 2 and 15 of SigCgt): a signal sent before
# that is the shell's business, not the tool's.
wait_for_handlers() {
    for _ in $(seq 600); do
        mask=$(sed -n 's/^SigCgt:\t*//p' "/proc/$1/status" 2>/dev/null)
        [ -n "$mask" ] && [ $((0x$mask & 0x4003)) = $((0x4003)) ] && return 0
        sleep 0.05
    done
    echo "the tool never caught the stop signals"; return 1
}
wait_for() { # pattern log: until the log shows it (60 s at most)
    for _ in $(seq 600); do grep -q -- "$1" "$2" 2>/dev/null && return 0; sleep 0.1; done
    echo "never saw '$1' in $2"; return 1
}
cd "$faults"
inputs_before=$(sum_inputs)
case_number=0
# name | exit code | signal sent ('-' none) | sent once the log shows this | arguments
while IFS='|' read -r name code signal pattern args; do
    case_number=$((case_number + 1))
    cp keep.orig keep.mp4
    eval "set -- $args"
    path=$PATH
    [ "$name" != "ffmpeg fails" ] || path=$faults/bin:$PATH
    PATH=$path "$capture" --size 64x48 "$@" >"case.out" 2>"case.log" &
    pid=$!
    if [ "$signal" != - ]; then
        wait_for_handlers "$pid"
        [ -z "$pattern" ] || wait_for "$pattern" case.log
        kill -s "$signal" "$pid"
    fi
    status=0
    wait "$pid" || status=$?
    problem=""
    [ "$status" = "$code" ] || problem="exit code $status, not $code"
    cmp -s keep.orig keep.mp4 || problem="$problem; keep.mp4 changed"
    cmp -s keep.orig frames/frame-300000.png || problem="$problem; frames/frame-300000.png changed"
    [ "$(sum_inputs)" = "$inputs_before" ] || problem="$problem; an input changed"
    left=$(find . -name '*partial*' | head -1)
    [ -z "$left" ] || problem="$problem; $left left behind"
    ! pgrep -f -- "keep\.mp4\.partial-.*-$pid\$" >/dev/null || problem="$problem; its ffmpeg still runs"
    [ ! -e new ] || problem="$problem; new/ was created"
    if [ -n "$problem" ]; then
        cat case.log
        echo "fault case $case_number ($name): $problem"
        exit 1
    fi
done <<'CASES'
output is an input (not a video's name)|2|-||--video data/velmorath.mp3 --until 1000
the same, spelled otherwise|2|-||--video ./data/../data/velmorath.mp3 --until 1000
the same, through a link|1|-||--video tune.mp4 --until 1000
the program itself|2|-||--video "$capture" --until 1000
empty range, video|1|-||--video keep.mp4 --from 999999
empty range, frames|1|-||--times 999999 --out new
empty range, frames from|1|-||--from 400000 --times 400001 --out new
empty range, stats|1|-||--stats --from 999999
empty range, flashes|1|-||--flashes --from 999999
SIGINT at start-up|130|INT||--video keep.mp4 --until 60000
SIGTERM at start-up|143|TERM||--video keep.mp4 --until 60000
SIGINT mid-run|130|INT|%|--video keep.mp4 --until 60000
SIGTERM mid-run|143|TERM|%|--video keep.mp4 --until 60000
SIGHUP mid-run|129|HUP|%|--video keep.mp4 --until 60000
SIGHUP at start-up|129|HUP||--video keep.mp4 --until 60000
SIGINT between frames|130|INT|frame-1000.png|--from 0 --times 1000,300000 --out frames
SIGTERM at start-up, frames|143|TERM||--from 0 --times 1000,300000 --out frames
SIGHUP between frames|129|HUP|frame-1000.png|--from 0 --times 1000,300000 --out frames
ffmpeg fails|1|-||--video keep.mp4 --until 5000
CASES
# A path that begins with '-' is a name, for the video and for the frames' folder.
"$capture" --size 64x48 --video -dash.mp4 --until 500 2>/dev/null
"$capture" --size 64x48 --times 100 --out -frames 2>/dev/null
if [ "$(ffprobe -v error -select_streams v -show_entries stream=codec_name -of csv=p=0 file:-dash.mp4)" != h264 ] ||
    [ ! -s ./-frames/frame-100.png ]; then
    echo "the leading-dash outputs were not written under their names"
    exit 1
fi
[ -z "$(sum_inputs | grep -v "$inputs_before")" ] || { echo "an input changed"; exit 1; }
echo "capture tool: all checks passed"
