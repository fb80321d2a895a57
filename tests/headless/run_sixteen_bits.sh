#!/usr/bin/env bash
# "True Color" unchecked in the dialog on a 24-bit screen that offers no 16-bit mode: the
# presentation still runs full screen, draws real frames, and Escape ends it with exit code 0.
# usage: run_sixteen_bits.sh PROGRAM FOLDER [SCREENSHOT.png]
set -u
program=$1
folder=$2 # holds data/
keep=${3:-}
. "$(dirname "$0")/xvfb.sh"
start_quiet_run 800x600x24 || exit 1
work=$(mktemp -d)
trap 'rm -rf "$work"; stop_xvfb' EXIT
cd "$folder" || exit 1
export OSTREL_TRACE_SETTINGS=1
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

escape_ends "$window" "$pid" || fail "Escape did not end it cleanly"
if grep -Ev '^(settings|dim flashes):' "$work/stderr" | grep -q .; then
    fail "unexpected report"
fi
echo "ok: 16 bits full screen ran, a frame of the presentation on the screen, exit 0"
