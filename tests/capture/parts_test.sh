#!/usr/bin/env bash
# A video rendered in N parts (--part K/N) and joined (--join) holds the very packets (video and
# sound, bytes and timestamps) of one run with the same options, for N = 1, 2, 3 and 7, lossless
# or H.264 at the default settings; the join refuses a missing,
# cut-off, duplicated or otherwise made part, and leaves its output as it was; scripts/render.sh
# runs the parts under GNU parallel, a failed one again, and joins them; run again it renders only
# the parts missing, and discards parts made with other settings; --pin and --sshlogin.
set -euo pipefail
capture=$1
folder=$2  # holds data/
render=$(cd "$(dirname "$0")/../../scripts" && pwd)/render.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$folder"

# Each packet of a stream as stored: its timestamps, size and checksum, after the stream's codec,
# size and extradata; and for H.264 the whole elementary stream's checksum.
packets() { ffmpeg -nostdin -v error -i "file:$1" -map "0:$2" -c copy -f framemd5 -; }
stream() { ffmpeg -nostdin -v error -i "file:$1" -map 0:v -c copy -f h264 - | md5sum; }
same() { # name joined single; a failing ffmpeg stops the test (set -e) rather than differ
    local problem="" joined single
    joined=$(packets "$2" v)
    single=$(packets "$3" v)
    [ "$joined" = "$single" ] || problem="video packets differ: $(diff <(echo "$joined") <(echo "$single") | head -4)"
    grep -qv '^#' <<<"$joined" || problem="no frames"
    [ "$(packets "$2" a)" = "$(packets "$3" a)" ] || problem="$problem; sound packets differ"
    case $2 in *.mp4)
        [ "$(stream "$2")" = "$(stream "$3")" ] || problem="$problem; H.264 streams differ" ;;
    esac
    if [ -n "$problem" ]; then
        echo "$1: the joined video is not the single run's: $problem"
        exit 1
    fi
}
render() { # out k/n options...
    local out=$1 part=$2
    shift 2
    "$capture" --video "$out" --part "$part" "$@" 2>"$out.log" || { cat "$out.log"; exit 1; }
}

# Cases: label | extension | part counts | options. The default H.264 video spans nine chunks of
# half a second, the last of one frame; the end of the show checks the last part stops where one
# run does.
while IFS='|' read -r label ext counts args; do
    eval "set -- $args"
    single=$work/$label-single.$ext
    "$capture" --video "$single" "$@" 2>/dev/null
    for n in $counts; do
        parts=()
        # Side by side, as an engine runs them.
        pids=()
        for k in $(seq "$n"); do
            render "$work/$label-$k-$n.$ext" "$k/$n" "$@" &
            pids+=($!)
            parts+=("$work/$label-$k-$n.$ext")
        done
        for pid in "${pids[@]}"; do wait "$pid"; done
        # Given in any order: the join sorts them by their tags.
        "$capture" --join "$work/$label-$n.$ext" $(printf '%s\n' "${parts[@]}" | sort -r) 2>/dev/null
        same "$label, $n parts" "$work/$label-$n.$ext" "$single"
    done
done <<'CASES'
lossless|mkv|1 2 3 7|--size 160x120 --lossless --from 2000 --until 4000
h264|mp4|1 2 3 7|--size 160x120 --from 2000 --until 6000
end|mp4|2|--size 64x48 --from 305000
CASES

# The H.264 video is what video sites ask for, and starts a closed GOP every half second.
probe() {
    ffprobe -v error -show_entries \
        stream=codec_name,profile,pix_fmt,color_space,color_transfer,color_primaries,color_range,sample_rate \
        -of compact=p=0:nk=1 "file:$1"
}
expected='h264|High|yuv420p|tv|bt709|bt709|bt709
aac|LC|48000'
[ "$(probe "$work/h264-single.mp4")" = "$expected" ] ||
    { probe "$work/h264-single.mp4"; echo "the H.264 video is not tagged as expected"; exit 1; }
keys=$(ffprobe -v error -select_streams v -show_entries packet=flags -of csv=p=0 \
    "file:$work/h264-single.mp4" | grep -n K | cut -d: -f1 | tr '\n' ' ')
[ "$keys" = "1 31 61 91 121 151 181 211 241 " ] || { echo "key frames at packets $keys"; exit 1; }
# More parts than chunks: refused before any work.
status=0
"$capture" --video "$work/none.mp4" --part 1/10 --size 64x48 --from 2000 --until 6000 \
    2>"$work/none.log" || status=$?
[ "$status" = 1 ] && grep -q "chunks of 30" "$work/none.log" ||
    { cat "$work/none.log"; echo "a part without a chunk was not refused ($status)"; exit 1; }

# scripts/render.sh: GNU parallel hands out five parts to two slots, runs again the one that
# fails (once, here), and joins them into the single run's video.
cat >"$work/flaky" <<FLAKY
#!/bin/sh
case "\$*" in *"--part 2/"*)
    [ -e "$work/failed-once" ] || { touch "$work/failed-once"; exit 1; } ;;
esac
exec "$capture" "\$@"
FLAKY
chmod +x "$work/flaky"
bash "$render" --parts 5 --jobs 2 --retries 2 --capture "$work/flaky" \
    "$work/rendered.mkv" --size 160x120 --lossless --from 2000 --until 4000 >/dev/null 2>&1
[ -e "$work/failed-once" ] || { echo "the flaky part never failed"; exit 1; }
same "render.sh" "$work/rendered.mkv" "$work/lossless-single.mkv"
[ -z "$(find "$work" -name '.rendered.mkv.parts*')" ] || { echo "render.sh left its parts"; exit 1; }

# Stopped by SIGTERM (a background job ignores SIGINT) once a part is done, render.sh says so;
# run again with another size, it discards the kept parts (made otherwise) and says so, and the
# video has the new size.
bash "$render" --parts 4 --jobs 1 --capture "$capture" "$work/stopped.mkv" --size 64x48 \
    --lossless --from 2000 --until 4000 >/dev/null 2>"$work/stopped.log" &
runner=$!
for _ in $(seq 600); do [ ! -e "$work/.stopped.mkv.parts-4/part-1-of-4.mkv" ] || break; sleep 0.1; done
kill -TERM "$runner"
status=0
wait "$runner" || status=$?
[ "$status" = 143 ] && grep -q "render.sh: interrupted (SIGTERM)" "$work/stopped.log" ||
    { cat "$work/stopped.log"; echo "render.sh stopped: exit $status"; exit 1; }
bash "$render" --parts 4 --jobs 2 --capture "$capture" "$work/stopped.mkv" --size 80x60 \
    --lossless --from 2000 --until 4000 >/dev/null 2>"$work/rerun.log" ||
    { cat "$work/rerun.log"; echo "render.sh did not resume with other settings"; exit 1; }
grep -q "made with other settings.*discarding them" "$work/rerun.log" ||
    { cat "$work/rerun.log"; echo "render.sh did not say it discarded the parts"; exit 1; }
[ "$(ffprobe -v error -show_entries stream=width -of csv=p=0 "$work/stopped.mkv" | head -1)" = 80 ] ||
    { echo "render.sh joined parts of another size"; exit 1; }

# Resume: a run whose part 3 fails (tried once: --retries 0 is no second run) keeps parts 1 and
# 2; the same line again renders part 3 alone and joins the single run's video. The stand-in
# tool notes each part it is started for, with its slot, the cores it may run on and its Mesa
# threads.
cat >"$work/noting" <<NOTING
#!/bin/sh
part=\$(echo "\$*" | sed -n 's/.*--part \([0-9]*\).*/\1/p')
if [ -n "\$part" ]; then
    [ ! -e "$work/fail-3" ] || [ "\$part" != 3 ] || exit 1
    echo "\$part \$PARALLEL_JOBSLOT \$(sed -n 's/^Cpus_allowed_list:\t*//p' /proc/self/status) \$LP_NUM_THREADS" >>"$work/started"
fi
exec "$capture" "\$@"
NOTING
chmod +x "$work/noting"
lossless=(--size 160x120 --lossless --from 2000 --until 4000)
started() { cut -d' ' -f1 "$work/started" | sort | tr '\n' ' '; }
touch "$work/fail-3"
status=0
bash "$render" --parts 3 --jobs 2 --retries 0 --capture "$work/noting" "$work/resumed.mkv" \
    "${lossless[@]}" >/dev/null 2>"$work/failed.log" || status=$?
[ "$status" = 1 ] && grep -q "1 of 3 part(s) failed" "$work/failed.log" && [ ! -e "$work/resumed.mkv" ] ||
    { cat "$work/failed.log"; echo "render.sh with a failing part: exit $status"; exit 1; }
rm "$work/fail-3" "$work/started"
bash "$render" --parts 3 --jobs 2 --capture "$work/noting" "$work/resumed.mkv" "${lossless[@]}" \
    >/dev/null 2>&1
[ "$(started)" = "3 " ] || { echo "the resumed run rendered parts $(started), not 3 alone"; exit 1; }
same "render.sh resumed" "$work/resumed.mkv" "$work/lossless-single.mkv"

# --pin: two slots of one thread each, on their own core (slot 1 core 0, slot 2 core 1; parallel
# starts both at once); Mesa told one thread. --threads 2 on one slot: both cores, two threads.
# (The join that ends each run checks its parts; pixels are compared on the other runs.)
# Cases: jobs | threads | the slots, cores and threads the parts were started with.
while read -r jobs threads expected; do
    rm -f "$work/started"
    bash "$render" --parts 2 --jobs "$jobs" --threads "$threads" --pin --capture "$work/noting" \
        "$work/pinned.mkv" "${lossless[@]}" >/dev/null 2>&1
    got=$(cut -d' ' -f2- "$work/started" | sort | tr '\n ' ',_')
    [ "$got" = "$expected" ] || { echo "--pin --jobs $jobs --threads $threads: started on $got"; exit 1; }
    rm "$work/pinned.mkv"
done <<'CASES'
2 1 1_0_1,2_1_1,
1 2 1_0-1_2,1_0-1_2,
CASES

# --sshlogin: parallel's ':' is this machine, reached without ssh, in the same folder.
bash "$render" --parts 2 --jobs 2 --sshlogin : --capture "$capture" "$work/remote.mkv" \
    "${lossless[@]}" >/dev/null 2>"$work/remote.log" || { cat "$work/remote.log"; exit 1; }
same "render.sh --sshlogin :" "$work/remote.mkv" "$work/lossless-single.mkv"

# Refusals: each leaves the earlier output as it was, and no temporary file.
p=$work/lossless
head -c 20000 /dev/urandom >"$work/keep"
render "$work/other-1-2.mkv" 1/2 --size 64x48 --lossless --from 2000 --until 4000
render "$work/late-1-2.mkv" 1/2 --size 160x120 --lossless --from 2100 --until 4000
head -c "$(($(stat -c %s "$p-2-2.mkv") * 2 / 3))" "$p-2-2.mkv" >"$work/cut-2-2.mkv"
# name | the message says | parts
while IFS='|' read -r name message args; do
    eval "set -- $args"
    cp "$work/keep" "$work/out.mkv"
    status=0
    "$capture" --join "$work/out.mkv" "$@" 2>"$work/refusal.log" || status=$?
    problem=""
    [ "$status" = 1 ] || problem="exit code $status, not 1"
    grep -q -- "$message" "$work/refusal.log" || problem="$problem; no '$message' in: $(cat "$work/refusal.log")"
    cmp -s "$work/keep" "$work/out.mkv" || problem="$problem; the output changed"
    left=$(find "$work" -name '*partial*' | head -1)
    [ -z "$left" ] || problem="$problem; $left left behind"
    if [ -n "$problem" ]; then
        echo "refusal ($name): $problem"
        exit 1
    fi
done <<CASES
a part left out|missing part 2/3|"$p-1-3.mkv" "$p-3-3.mkv"
no such file|missing part: no file|"$p-1-2.mkv" "$work/none-2-2.mkv"
cut off|incomplete|"$p-1-2.mkv" "$work/cut-2-2.mkv"
given twice|given twice|"$p-1-2.mkv" "$p-1-2.mkv" "$p-2-2.mkv"
another size|other settings|"$work/other-1-2.mkv" "$p-2-2.mkv"
another range|other settings|"$work/late-1-2.mkv" "$p-2-2.mkv"
another split|a part of 3|"$p-1-2.mkv" "$p-2-3.mkv" "$p-3-3.mkv"
not a part|not a complete part|"$p-1-2.mkv" "$work/lossless-single.mkv"
CASES
cp "$p-1-1.mkv" "$work/self.mkv"
status=0
"$capture" --join "$work/self.mkv" "$work/self.mkv" 2>/dev/null || status=$?
if [ "$status" != 1 ] || ! cmp -s "$p-1-1.mkv" "$work/self.mkv"; then
    echo "the join wrote over its own part"
    exit 1
fi
echo "parts: all checks passed"
