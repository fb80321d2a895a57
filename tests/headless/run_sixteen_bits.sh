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

# Grey levels in the screen's left quarter: the loading screen has one flat grey there around
# its picture in the middle, the presentation's frames draw over the whole screen.
grey_levels() {
    ffmpeg -loglevel error -i "$1" -vf crop=200:600:0:0 -f rawvideo -pix_fmt gray - |
        od -An -v -tu1 -w1 | sort -u | wc -l
}

shot="$work/screen.png"
levels=0
deadline=$((SECONDS + 60))
while [ "$SECONDS" -lt "$deadline" ] && kill -0 "$pid" 2>/dev/null; do
    ffmpeg -loglevel error -y -f x11grab -video_size 800x600 -i "$DISPLAY" -frames:v 1 "$shot"
    levels=$(grey_levels "$shot")
    [ "$levels" -ge 16 ] && break
    sleep 1
done
[ -n "$keep" ] && cp "$shot" "$keep"
[ "$levels" -ge 16 ] || fail "no frame of the presentation on the screen"

escape_ends "$window" "$pid" || fail "Escape did not end it cleanly"
if grep -v '^settings:' "$work/stderr" | grep -q .; then
    fail "unexpected report"
fi
echo "ok: 16 bits full screen ran, a frame of the presentation on the screen, exit 0"
