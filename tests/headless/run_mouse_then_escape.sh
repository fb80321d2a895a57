#!/usr/bin/env bash
# Escape does not wait behind mouse motion: the frame loop takes one window event per frame, so
# every motion event the program kept would stand in the queue before the key. 3,000 pointer
# moves over the playing presentation, then Escape: the program ends with exit code 0 within
# 0.5 s of the key (measured 290 to 330 ms with a build running beside it, teardown included).
# usage: run_mouse_then_escape.sh PROGRAM FOLDER
set -u
program=$1
folder=$2 # holds data/
moves=3000
limit_ms=500
. "$(dirname "$0")/xvfb.sh"
start_quiet_run 800x600x24 || exit 1
cd "$folder" || exit 1
timeout -k 5 150 "$program" &
pid=$!

fail() {
    echo "FAIL: $*"
    kill "$pid" 2>/dev/null
    wait "$pid"
    exit 1
}

confirm_dialog "$pid" 20 || fail "no dialog"
window=$(wait_window '^Ostrel$' 60 "$pid") || fail "no presentation window"
sleep 3

# One xdotool process for all moves, each to a new point inside the full-screen window.
steps=()
for ((i = 0; i < moves; i++)); do
    steps+=(mousemove $((100 + i % 600)) $((100 + (i / 600) * 80 + i % 7)))
done
xdotool "${steps[@]}" || fail "xdotool could not move the pointer"
kill -0 "$pid" 2>/dev/null || fail "the program ended during the moves"

start=${EPOCHREALTIME/./}
escape_ends "$window" "$pid" || fail "Escape did not end it cleanly"
elapsed_ms=$(((${EPOCHREALTIME/./} - start) / 1000))
[ "$elapsed_ms" -le "$limit_ms" ] ||
    fail "Escape after $moves pointer moves took $elapsed_ms ms to end the program"
echo "ok: Escape after $moves pointer moves ended the program in $elapsed_ms ms, exit 0"
