#!/usr/bin/env bash
# The clock is what is heard: the program plays windowed with music under Xvfb into a sound
# server of the test's own (PulseAudio with a null sink, in a temporary folder), while the sink's
# monitor is recorded with the monotonic time of its blocks. ostrel_heard_clock matches the
# recording against the soundtrack and checks every traced frame's t (OSTREL_TRACE_CLOCK=1)
# against the music heard at that moment. With --move-at MS the program starts on another sink,
# one nobody records (so the server gives it the stream's own, deep latency), and the test moves
# the stream to the recorded one when the program's clock passes MS: only what follows is heard.
# Other extra arguments go into the program's environment (e.g. PULSE_LATENCY_MSEC=200 for a
# server that buffers more). With OSTREL_HEARD_CLOCK_KEEP set to a folder, the recording, its
# stamps, the trace and the per-frame table stay there.
# usage: run_heard_clock.sh PROGRAM FOLDER RECORDER ANALYSER [--move-at MS] [NAME=VALUE...]
set -u
program=$(realpath "$1")
folder=$(realpath "$2") # holds data/
recorder=$(realpath "$3")
analyser=$(realpath "$4")
shift 4
move_at=
if [ "${1:-}" = --move-at ]; then
    move_at=$2
    shift 2
fi
play_ms=15000  # how much of the presentation is played
tolerance_ms=5
here=$(dirname "$(realpath "$0")")
. "$here/xvfb.sh"

work=$(mktemp -d)
server_pid= recorder_pid= program_pid=
finish() {
    for pid in $program_pid $recorder_pid $server_pid; do
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    stop_xvfb
    if [ -n "${OSTREL_HEARD_CLOCK_KEEP:-}" ]; then
        mkdir -p "$OSTREL_HEARD_CLOCK_KEEP"
        cp "$work"/heard.* "$work"/trace "$work"/table.csv "$work"/server.log \
            "$OSTREL_HEARD_CLOCK_KEEP"/ 2>/dev/null
    fi
    rm -rf "$work"
}
fail() {
    echo "FAIL: $*"
    exit 1
}

# Everything the server and its clients write (cookie, runtime files) stays in the folder. As
# root the server warns that it is not meant for root, and runs.
trap finish EXIT
export HOME=$work XDG_RUNTIME_DIR=$work/runtime PULSE_RUNTIME_PATH=$work/runtime/pulse
export PULSE_SERVER=unix:$work/native
mkdir -p "$PULSE_RUNTIME_PATH"
pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
    --log-target=file:"$work/server.log" \
    --load="module-null-sink sink_name=first rate=44100" \
    --load="module-null-sink sink_name=heard rate=44100" \
    --load="module-native-protocol-unix socket=$work/native auth-anonymous=1" &
server_pid=$!
for _ in $(seq 100); do
    pactl info >/dev/null 2>&1 && break
    sleep 0.1
done
pactl info >/dev/null 2>&1 || { cat "$work/server.log"; fail "the sound server did not start"; }
if [ -n "$move_at" ]; then
    pactl set-default-sink first
else
    pactl set-default-sink heard
fi

start_xvfb 800x600x24 || exit 1
trap finish EXIT # after start_xvfb, whose own trap this one takes over
"$recorder" heard.monitor 180 "$work/heard.raw" "$work/heard.stamps" &
recorder_pid=$!

cd "$folder"
env OSTREL_TRACE_CLOCK=1 OSTREL_QUIET_BOXES=1 "$@" \
    timeout -k 5 150 "$program" 2>"$work/trace" &
program_pid=$!
# Fullscreen unchecked (Tab goes Go!, Cancel, the list, Fullscreen), Enter takes the rest.
dialog=$(wait_window '^Config$' 30 "$program_pid") || fail "no dialog"
xdotool windowfocus --sync "$dialog" key Tab Tab Tab Tab space Return
window=$(wait_window '^Ostrel$' 60 "$program_pid") || fail "no presentation window"

# Waits until the program's clock passes $1 ms.
wait_clock() {
    local deadline=$((SECONDS + 90))
    until [ "$(tail -n 1 "$work/trace" | cut -d' ' -f2)" -ge "$1" ] 2>/dev/null; do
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
escape_ends "$window" "$program_pid" || exit 1
program_pid=
kill -TERM "$recorder_pid"
wait "$recorder_pid"
recorder_pid=

"$analyser" "$folder/data/velmorath.mp3" "$work/heard.raw" "$work/heard.stamps" \
    "$work/trace" "$tolerance_ms" "$work/table.csv"
