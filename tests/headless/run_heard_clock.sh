#!/usr/bin/env bash
# The clock is what is heard: the program plays windowed with music under Xvfb into a sound
# server of the test's own (PulseAudio with a null sink, in a temporary folder), while the sink's
# monitor is recorded with the monotonic time of its blocks. ostrel_heard_clock matches the
# recording against the soundtrack and checks every traced frame's t (OSTREL_TRACE_CLOCK=1)
# against the music heard at that moment. With --move-at MS the program starts on another sink,
# one nobody records (so the server gives it the stream's own, deep latency), and the test moves
# the stream to the recorded one when the program's clock passes MS: only what follows is heard.
# With --with FILE, FILE (sourced) says how the program is started and its trace read, for a
# program that does not run as it is (tests/windows/heard_clock_wine.sh: ostrel.exe under Wine).
# Other extra arguments go into the program's environment (e.g. PULSE_LATENCY_MSEC=200 for a
# server that buffers more). With OSTREL_HEARD_CLOCK_KEEP set to a folder, the recording, its
# stamps, the trace and the per-frame table stay there.
# usage: run_heard_clock.sh PROGRAM FOLDER RECORDER ANALYSER [--move-at MS] [--with FILE]
#   [--tolerance MS] (default 5)
#        [NAME=VALUE...]
set -u
program=$(realpath "$1")
folder=$(realpath "$2") # holds data/
recorder=$(realpath "$3")
analyser=$(realpath "$4")
shift 4
move_at= launcher=
while [ $# -gt 0 ]; do
    case $1 in
    --move-at) move_at=$2 ;;
    --with) launcher=$(realpath "$2") ;;
    --tolerance) tolerance=$2 ;;
    *) break ;;
    esac
    shift 2
done
play_ms=15000  # how much of the presentation is played
tolerance_ms=${tolerance:-5}
here=$(dirname "$(realpath "$0")")
. "$here/xvfb.sh"
. "$here/sound_server.sh"

work=$(mktemp -d)
recorder_pid= program_pid=

# What the program needs before the recording starts.
prepare_program() { :; }
# Starts the program from FOLDER with the given environment, its standard error in
# $work/trace.raw; leaves its pid in program_pid.
start_program() {
    (cd "$folder" && exec env OSTREL_TRACE_CLOCK=1 OSTREL_QUIET_BOXES=1 "$@" \
        timeout -k 5 150 "$program") 2>"$work/trace.raw" &
    program_pid=$!
}
# The latest position read of the trace so far (the frames' own lines start with "frame").
last_trace_line() {
    grep -av '^frame' "$work/trace.raw" | tail -n 1
}
# Writes $work/trace as ostrel_heard_clock reads it: lines "µs t" on the recorder's clock.
write_trace() {
    cp "$work/trace.raw" "$work/trace"
}
# Whatever the program left behind once it has ended.
clean_up_program() { :; }
[ -z "$launcher" ] || . "$launcher"

finish() {
    for pid in $program_pid $recorder_pid; do
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    clean_up_program
    stop_sound_server
    stop_xvfb
    if [ -n "${OSTREL_HEARD_CLOCK_KEEP:-}" ]; then
        mkdir -p "$OSTREL_HEARD_CLOCK_KEEP"
        cp "$work"/heard.* "$work"/trace* "$work"/table.csv "$work"/server.log \
            "$OSTREL_HEARD_CLOCK_KEEP"/ 2>/dev/null
    fi
    rm -rf "$work"
}
fail() {
    echo "FAIL: $*"
    exit 1
}

trap finish EXIT
start_sound_server "$work" || fail "no sound server"
[ -z "$move_at" ] || pactl set-default-sink first
prepare_program || fail "could not prepare the program"

start_xvfb 800x600x24 || exit 1
trap finish EXIT # after start_xvfb, whose own trap this one takes over
"$recorder" heard.monitor 180 "$work/heard.raw" "$work/heard.stamps" &
recorder_pid=$!

start_program "$@"
# Fullscreen unchecked (Tab goes Go!, Cancel, the list, Fullscreen), Enter takes the rest.
dialog=$(wait_window '^Config$' 60 "$program_pid") || fail "no dialog"
xdotool windowfocus --sync "$dialog" key Tab Tab Tab Tab space Return
window=$(wait_window '^Ostrel$' 60 "$program_pid") || fail "no presentation window"

# Waits until the program's clock passes $1 ms.
wait_clock() {
    local deadline=$((SECONDS + 90))
    until [ "$(last_trace_line | tr -d '\r' | cut -d' ' -f2)" -ge "$1" ] 2>/dev/null; do
        [ "$SECONDS" -lt "$deadline" ] || fail "the presentation did not reach $1 ms"
        kill -0 "$program_pid" 2>/dev/null || fail "the program ended early"
        sleep 0.1
    done
}
if [ -n "$move_at" ]; then
    wait_clock "$move_at"
    stream=$(pactl list short sink-inputs | cut -f1)
    [ -n "$stream" ] || fail "the program has no stream on the sound server"
    pactl move-sink-input "$stream" heard || fail "could not move the stream"
fi
wait_clock "$play_ms"
streams=$(sink_inputs)
[ -n "$streams" ] || fail "the program has no stream on the sound server"
echo "streams on the sound server (index, client): ${streams//$'\n'/; }"
escape_ends "$window" "$program_pid" || exit 1
program_pid=
kill -TERM "$recorder_pid"
wait "$recorder_pid"
recorder_pid=

write_trace || fail "could not read the trace"
analyse() {
    "$analyser" "$folder/data/velmorath.mp3" "$work/heard.raw" "$work/heard.stamps" "$@"
}
analyse "$work/trace" "$tolerance_ms" "$work/table.csv" || exit 1
# The same run with every t moved 1 ms past the tolerance, either way, must fail: the checker
# sees a clock that is that far off.
shift_ms=$(awk -v t="$tolerance_ms" 'BEGIN { print int(t) + 1 }')
for shift in "$shift_ms" "-$shift_ms"; do
    awk -v d="$shift" '{ print $1, $2 + d }' "$work/trace" >"$work/trace.shifted"
    if analyse "$work/trace.shifted" "$tolerance_ms" >"$work/shifted.log" 2>&1; then
        cat "$work/shifted.log"
        fail "the checker passed the trace shifted by $shift ms"
    fi
    grep -q "^FAIL: a frame's t" "$work/shifted.log" || {
        cat "$work/shifted.log"
        fail "the trace shifted by $shift ms failed for another reason"
    }
done
echo "ok: the trace shifted by $shift_ms ms either way fails the check"
