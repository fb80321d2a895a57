#!/usr/bin/env bash
# A video rendered in N parts (--part K/N) and joined (--join) decodes to exactly the frames and
# the sound of one run with the same options, for N = 1, 2, 3 and 7; the join refuses a missing,
# cut-off, duplicated or otherwise made part, and leaves its output as it was; scripts/render.sh
# runs the parts under GNU parallel, a failed one again, and joins them.
set -euo pipefail
capture=$1
folder=$2  # holds data/
render=$(cd "$(dirname "$0")/../../scripts" && pwd)/render.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$folder"

# The decoded frames' checksums (framemd5 without the timestamps) and the decoded sound's.
frames() { ffmpeg -nostdin -v error -i "file:$1" -map 0:v -f framemd5 - | grep -v '^#' | cut -d, -f6; }
sound() { ffmpeg -nostdin -v error -i "file:$1" -map 0:a -f md5 -; }
same() { # name joined single; a failing decoder stops the test (set -e) rather than differ
    local problem="" joined single joined_sound single_sound
    joined=$(frames "$2")
    single=$(frames "$3")
    joined_sound=$(sound "$2")
    single_sound=$(sound "$3")
    [ "$joined" = "$single" ] || problem="frames differ"
    [ -n "$joined" ] || problem="no frames"
    [ "$joined_sound" = "$single_sound" ] || problem="$problem; sound differs ($joined_sound, $single_sound)"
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

# Cases: label | options. The lossless master is compared for every N; the end of the show
# checks the last part stops where one run does.
while IFS='|' read -r label counts args; do
    eval "set -- $args"
    single=$work/$label-single.mkv
    "$capture" --video "$single" "$@" 2>/dev/null
    for n in $counts; do
        parts=()
        # Side by side, as an engine runs them.
        pids=()
        for k in $(seq "$n"); do
            render "$work/$label-$k-$n.mkv" "$k/$n" "$@" &
            pids+=($!)
            parts+=("$work/$label-$k-$n.mkv")
        done
        for pid in "${pids[@]}"; do wait "$pid"; done
        # Given in any order: the join sorts them by their tags.
        "$capture" --join "$work/$label-$n.mkv" $(printf '%s\n' "${parts[@]}" | sort -r) 2>/dev/null
        same "$label, $n parts" "$work/$label-$n.mkv" "$single"
    done
done <<'CASES'
lossless|1 2 3 7|--size 160x120 --lossless --from 2000 --until 4000
end|2|--size 64x48 --lossless --from 305000
CASES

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

# H.264: each part is encoded apart, so its frames are not bit for bit the single run's (the
# encoder sees other neighbours at the seams), but the frame count, tags and sound are.
"$capture" --size 160x120 --video "$work/h-single.mp4" --from 2000 --until 3000 2>/dev/null
for k in 1 2 3; do render "$work/h-$k.mp4" "$k/3" --size 160x120 --from 2000 --until 3000 & done
wait
"$capture" --join "$work/h.mp4" "$work"/h-[123].mp4 2>/dev/null
probe() {
    ffprobe -v error -count_frames -show_entries \
        stream=codec_name,profile,pix_fmt,color_space,color_transfer,color_primaries,color_range,sample_rate,nb_read_frames \
        -of compact=p=0:nk=1 "file:$1"
}
[ "$(probe "$work/h.mp4")" = "$(probe "$work/h-single.mp4")" ] ||
    { probe "$work/h.mp4"; probe "$work/h-single.mp4"; echo "the joined H.264 video differs in its streams"; exit 1; }
[ "$(sound "$work/h.mp4")" = "$(sound "$work/h-single.mp4")" ] || { echo "the joined H.264 video's sound differs"; exit 1; }
# Copied, not encoded again: the joined frames decode to the parts' (the join repeats each part's
# parameter sets in its first packet, so the bytes are not compared).
[ "$(frames "$work/h.mp4")" = "$(for k in 1 2 3; do frames "$work/h-$k.mp4"; done)" ] ||
    { echo "the join encoded the H.264 parts again"; exit 1; }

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
