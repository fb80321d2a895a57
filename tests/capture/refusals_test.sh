#!/usr/bin/env bash
# Every refusal of the capture tool, before any work: each case's exit code, the one line that
# says why, and that nothing was lost or left behind (the earlier files as they were, the special
# files still what they were, no temporary file, nothing new). Then the temporary files of runs
# that are gone: removed by the next run in their folder, never those of a live run.
set -euo pipefail
capture=$1
folder=$2 # holds data/
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
ln -s "$folder/data" data
# The player beside the tool: a copy of the tool stands in when it is not built.
player=$(dirname "$capture")/ostrel
[ -e "$player" ] || player=$capture
head -c 20000 /dev/urandom >keep.orig
cp keep.orig keep.mp4
cp keep.orig keep.mkv
mkfifo fifo.mp4
mkdir folder.mp4 readonly frames
ln -s /dev/null frames/frame-100.png
python3 -c 'import socket; socket.socket(socket.AF_UNIX).bind("socket.mp4")'
ln -s /dev/null null.mp4
ln -s "$capture" tool.mp4
ln -s "$player" player.mp4
long=$(printf 'n%.0s' $(seq 197)).mp4 # 201 bytes
chmod a-w readonly
listing() { ls -la --time-style=+ . frames readonly | grep -v " \.\.\?$"; }
before=$(listing)
inputs() { cat data/* "$capture" "$player" | md5sum; }
inputs_before=$(inputs)

case_number=0
# name | exit code | the last line of the error says | arguments
while IFS='|' read -r name code message args; do
    case_number=$((case_number + 1))
    [ "$name" != "read-only folder" ] || [ "$(id -u)" != 0 ] || continue # root writes anyway
    eval "set -- $args"
    status=0
    "$capture" "$@" >case.out 2>case.log || status=$?
    problem=""
    [ "$status" = "$code" ] || problem="exit code $status, not $code"
    if [ "$code" = 0 ]; then
        grep -qF -- "$message" case.out || problem="$problem; no '$message' in its output"
    else
        [ "$(wc -l <case.log)" = 1 ] || problem="$problem; not one line"
        grep -qF -- "$message" case.log || problem="$problem; no '$message'"
    fi
    rm -f case.out case.log
    now=$(listing)
    [ "$now" = "$before" ] || problem="$problem; the folder changed: $(diff <(echo "$before") <(echo "$now"))"
    cmp -s keep.orig keep.mp4 && cmp -s keep.orig keep.mkv || problem="$problem; a file changed"
    [ -p fifo.mp4 ] && [ -S socket.mp4 ] && [ -d folder.mp4 ] && [ -c /dev/null ] ||
        problem="$problem; a special file was replaced"
    left=$(find . readonly -name '*partial*' | head -1)
    [ -z "$left" ] || problem="$problem; $left left behind"
    if [ -n "$problem" ]; then
        echo "refusal $case_number ($name): $problem"
        exit 1
    fi
    echo "ok $case_number: $name ($status)"
done <<'CASES'
--help|0|usage: ostrel-capture|--help
-h|0|usage: ostrel-capture|-h
--version|0|ostrel-capture 1.|--version
--help after other options|0|usage:|--size 64x48 --video keep.mp4 --help
empty video name|2|--video is empty|--video ""
empty folder name|2|--out names no folder|--times 1000 --out ""
empty joined name|2|the joined video's name is empty|--join "" keep.mp4
empty part name|2|part 1 of the join is an empty name|--join out.mp4 ""
name too long|2|has a file name of 201 bytes; at most 200|--size 64x48 --video "$long" --until 100
video name is a folder's|2|names a folder, not a file|--video keep/
CRF 0 (High profile is not lossless)|2|bad quality '0' (H.264 CRF, 1 to 51|--video keep.mp4 --crf 0
CRF 52|2|bad quality '52'|--video keep.mp4 --crf 52
a size ffmpeg refuses|2|ffmpeg cannot take a drawn picture of 16384x16384|--size 8192x8192 --supersample 2 --lossless --video keep.mkv
a size over the encoder's|2|bad size '8194x64'|--size 8194x64 --video keep.mp4
odd H.264 size|2|even width and height|--size 65x48 --video keep.mp4
--fps with --times|2|--fps is for --video|--times 1000 --out d --fps 30
--crf with --times|2|--crf is for --video|--times 1000 --out d --crf 20
--fps with --stats|2|--fps is for --video|--stats --fps 30
--crf with --lossless|2|--crf sets H.264's quality; a --lossless video has none|--video keep.mkv --lossless --crf 20
--out with --video|2|--out is for --times; --video names its file|--video keep.mp4 --out d
--out with --stats|2|--out is for --times|--stats --out d
repeated --size|2|--size given twice|--size 64x48 --size 128x96 --stats
repeated --lossless|2|--lossless given twice|--video keep.mkv --lossless --lossless
repeated --video|2|--video given twice|--video keep.mp4 --video keep.mp4
--times before --from|2|--times 1000 lies before --from 2000|--times 1000 --from 2000 --out d
--times after --until|2|--times 5000 lies after --until 1000|--times 5000 --until 1000 --out d
--until before --from|2|--until lies before --from|--stats --from 2000 --until 1000
.mkv without --lossless|2|ends in .mkv, but an H.264 video is MP4|--video keep.mkv
.mp4 with --lossless|2|ends in .mp4, but --lossless writes Matroska|--video keep.mp4 --lossless
another extension|2|must end in .mp4 (H.264) or .mkv (--lossless)|--video keep.avi
the program by name|2|must end in .mp4|--video "$capture"
joined name's extension|2|must end in .mp4 (H.264 parts) or .mkv|--join out.avi keep.mp4
a FIFO|1|fifo.mp4 is a FIFO, not a regular file|--size 64x48 --video fifo.mp4 --until 100
a socket|1|socket.mp4 is a socket, not a regular file|--size 64x48 --video socket.mp4 --until 100
a folder|1|folder.mp4 is a folder, not a regular file|--size 64x48 --video folder.mp4 --until 100
a link to a device|1|null.mp4 is a link to a character device|--size 64x48 --video null.mp4 --until 100
the tool through a link|1|tool.mp4 is one of the program's inputs|--size 64x48 --video tool.mp4 --until 100
the player through a link|1|player.mp4 is one of the program's inputs|--size 64x48 --video player.mp4 --until 100
a FIFO as the joined video|1|fifo.mp4 is a FIFO|--join fifo.mp4 keep.mp4
a device as a frame|1|frames/frame-100.png is a link to a character device|--size 64x48 --times 100 --out frames
read-only folder|1|cannot create readonly/.keep.mp4.partial-|--size 64x48 --video readonly/keep.mp4 --until 100
CASES
[ "$(inputs)" = "$inputs_before" ] || { echo "an input changed"; exit 1; }

# Temporary files of runs killed outright: the next run in the folder removes those of a run
# that is gone, never one of a live run (parts render side by side) or of another host's.
host=$(hostname | cut -c1-32 | tr -- '-/' '__')
sleep 600 &
live=$!
dead=$(sh -c 'echo $$')
touch ".a.mp4.partial-$host-$dead" ".a.mp4.partial-$host-$dead.list" ".b.mkv.partial-$host-$live" \
    ".c.mp4.partial-elsewhere-$dead"
"$capture" --size 64x48 --video fresh.mp4 --until 100 2>/dev/null
kill "$live"
left=$(ls -a | grep partial | tr '\n' ' ')
[ "$left" = ".b.mkv.partial-$host-$live .c.mp4.partial-elsewhere-$dead " ] ||
    { echo "temporary files left: $left"; exit 1; }
# A 200-byte name, with its temporary name at the file system's limit, is written.
fits=$(printf 'n%.0s' $(seq 196)).mp4
"$capture" --size 64x48 --video "$fits" --until 100 2>/dev/null
[ -s "$fits" ] || { echo "the 200-byte name was not written"; exit 1; }
# A full disk, where ffmpeg writes (a file size limit, with its signal ignored, fails the writes
# as a full disk does, without root): the encoder that stops taking frames, and the join at the
# end, which ffmpeg leaves with exit code 0. The cause is the last line, and nothing is left.
for limit in "16|--size 320x240 --lossless --video full.mkv --until 2000" \
    "64|--size 64x48 --video full.mp4 --until 3000"; do
    eval "set -- ${limit#*|}"
    status=0
    (trap '' XFSZ; ulimit -f "${limit%%|*}"; exec "$capture" "$@") 2>full.log || status=$?
    [ "$status" = 1 ] || { echo "full disk ($*): exit $status"; exit 1; }
    tail -1 full.log | grep -q "File too large$" ||
        { echo "full disk ($*): last line $(tail -1 full.log)"; exit 1; }
    left=$(ls -a | grep full | grep -v '^full.log$' || true)
    [ -z "$left" ] || { echo "full disk ($*): left $left"; exit 1; }
    echo "ok: full disk, $(tail -1 full.log | cut -c1-60)..."
done
rm -f full.log
# A signal during the join's ffmpeg (one that takes long here) stops it: the exit code says
# which, no temporary file stays, and nothing the join started outlives it.
mkdir bin
# The real ffmpeg by its path: by name the stand-in would find itself first and run itself
# for ever.
real_ffmpeg=$(command -v ffmpeg)
printf '#!/bin/sh\ncase "$*" in *concat*) sleep 31.39 ;; esac\nexec %s "$@"\n' "$real_ffmpeg" >bin/ffmpeg
chmod +x bin/ffmpeg
for k in 1 2; do
    "$capture" --size 64x48 --lossless --from 2000 --until 2100 --video "p$k.mkv" --part "$k/2" 2>/dev/null
done
for signal in INT:130 TERM:143 HUP:129; do
    PATH=$PWD/bin:$PATH "$capture" --join joined.mkv p1.mkv p2.mkv 2>join.log &
    pid=$!
    for _ in $(seq 600); do grep -q joining join.log && break; sleep 0.1; done
    kill -s "${signal%:*}" "$pid"
    status=0
    wait "$pid" || status=$?
    [ "$status" = "${signal#*:}" ] || { echo "join stopped by SIG${signal%:*}: exit $status"; exit 1; }
    left=$(ls -a | grep -e "partial-.*-$pid" -e joined || true)
    [ -z "$left" ] || { echo "the join left $left"; exit 1; }
    ! pgrep -f "sleep 31.39" >/dev/null || { echo "the join's ffmpeg outlived it"; exit 1; }
done
echo "refusals: all checks passed"
