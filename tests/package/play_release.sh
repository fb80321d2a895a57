#!/usr/bin/env bash
# Plays a released Ostrel as a user would, under Xvfb: the dialog, Enter, the loading screen, a
# real frame at about 20 s, Escape, exit code 0. The command runs in FOLDER. With --frames-of,
# the screen at about 20 s must be byte for byte that capture tool's frame of a step the traced
# clock says was drawn then (the release's own tool, so the frame is the release's own).
# usage: play_release.sh [--frames-of CAPTURE] FOLDER COMMAND [ARGUMENT...]
set -u
capture=
if [ "${1:-}" = --frames-of ]; then
    capture=$2
    shift 2
fi
folder=$1
shift
headless=$(realpath "$(dirname "$0")/../headless")
. "$headless/xvfb.sh"
work=$(mktemp -d)
recorder=
finish() {
    local code=$?
    # The program's reports, without its clock trace, when the run failed.
    [ "$code" -eq 0 ] || without_clock_trace "$work/stderr" 2>/dev/null |
        head -n 40 | sed 's/^/    /'
    [ -z "$recorder" ] || kill "$recorder" 2>/dev/null
    stop_xvfb
    rm -rf "$work"
}
start_xvfb 800x600x24 || exit 1
trap finish EXIT

export OSTREL_QUIET_BOXES=1 OSTREL_AUDIO=sdl SDL_AUDIODRIVER=dummy
[ -z "$capture" ] || export OSTREL_TRACE_CLOCK=1
(cd "$folder" && exec timeout -k 5 120 "$@" 2>"$work/stderr") &
pid=$!
dialog=$(wait_window '^Config$' 20 "$pid") || { echo "no dialog"; exit 1; }

# The screen's mean brightness ten times a second from Enter on: the loading screen starts
# white and fades to black, before and after it the screen is mostly black.
screen_stats YAVG 100 -framerate 10 >"$work/brightness" &
recorder=$!
sleep 1
xdotool windowfocus --sync "$dialog" key Return
window=$(wait_window '^Ostrel$' 60 "$pid") || { echo "no presentation window"; exit 1; }
shown=$SECONDS
wait "$recorder"
recorder=
brightest=$(sort -n "$work/brightness" | tail -1)
if ! awk -v y="${brightest:-0}" 'BEGIN { exit !(y > 120) }'; then
    echo "no loading screen: the brightest screen from Enter on has mean ${brightest:-none}"
    exit 1
fi

# About 20 s into the music: a picture, not a flat screen (the 10th and 90th percentiles of
# brightness far apart).
[ $((SECONDS - shown)) -ge 20 ] || sleep $((20 - (SECONDS - shown)))
if ! screen_is_picture; then
    echo "the frame at about 20 s is flat (brightness percentiles ${low:-?} to ${high:-?})"
    exit 1
fi
if [ -n "$capture" ]; then
    eval "$(xdotool getwindowgeometry --shell "$window")"
    grab_stamped "$work" 0
fi

escape_ends "$window" "$pid" || exit 1
matched=
if [ -n "$capture" ]; then
    matched=", byte for byte the capture tool's"
    (cd "$folder" && python3 "$headless/match_grabs.py" "$work/stderr" "$work/grabs" "$work" \
        "$(realpath "$capture")" 800x600 "${X:-0}" "${Y:-0}") ||
        { echo "the frame at about 20 s is not the release's own frame of a step drawn then"; exit 1; }
fi
echo "ok: dialog, loading screen (mean $brightest), frame at 20 s ($low to $high$matched), Escape, exit 0"
