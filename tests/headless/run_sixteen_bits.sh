#!/usr/bin/env bash
# "True Color" unchecked in the dialog on a 24-bit screen that offers no 16-bit mode: the
# presentation still runs full screen, the screen shows byte for byte the capture tool's frame of a
# step drawn then (the visual it gets has the screen's 8 bits a channel), and Escape ends it with
# exit code 0.
# usage: run_sixteen_bits.sh PROGRAM CAPTURE FOLDER [SCREENSHOT.png]
set -u
program=$1
capture=$(realpath "$2")
folder=$3 # holds data/
keep=${4:-}
here=$(dirname "$(realpath "$0")")
. "$here/xvfb.sh"
start_quiet_run 800x600x24 || exit 1
work=$(mktemp -d)
trap 'rm -rf "$work"; stop_xvfb' EXIT
cd "$folder" || exit 1
export OSTREL_TRACE_SETTINGS=1 OSTREL_TRACE_CLOCK=1
timeout -k 5 120 "$program" 2>"$work/stderr" &
pid=$!

fail() {
    echo "FAIL: $*"
    sed 's/^/    /' "$work/stderr"
    kill "$pid" 2>/dev/null
    wait "$pid"
    exit 1
}

# Tab goes Go!, Cancel, the list, Fullscreen, True Color.
dialog=$(wait_window '^Config$' 20 "$pid") || fail "no dialog"
xdotool windowfocus --sync "$dialog" key Tab Tab Tab Tab Tab space Return
window=$(wait_window '^Ostrel$' 60 "$pid") || fail "no presentation window"
expected="settings: 800 x 600, 16 bits, fullscreen 1, music 1"
got=$(grep '^settings:' "$work/stderr")
[ "$got" = "$expected" ] || fail "expected '$expected', got '$got'"

shot="$work/screen.png"
wait_presentation_frame 800x600 "$shot" 200:600:0:0 60 "$pid"
got_frame=$?
[ -n "$keep" ] && cp "$shot" "$keep"
[ "$got_frame" -eq 0 ] || fail "no frame of the presentation on the screen"
grab_stamped "$work" 0
grab_stamped "$work" 1

escape_ends "$window" "$pid" || fail "Escape did not end it cleanly"
python3 "$here/match_grabs.py" "$work/stderr" "$work/grabs" "$work" "$capture" 800x600 0 0 ||
    fail "a grab is not the frame of a step drawn then"
if without_clock_trace "$work/stderr" | grep -Ev '^(settings|dim flashes):' | grep -q .; then
    fail "unexpected report"
fi
echo "ok: 16 bits full screen ran, its frames byte for byte the capture tool's, exit 0"
