#!/usr/bin/env bash
# ostrel.exe under Wine and Xvfb as a user runs it: the Win32 dialog, Enter, the presentation
# full screen at 800 x 600, real pictures at about 5 s and 20 s, Escape, exit code 0. It plays
# through its own output, WASAPI, to Wine's PulseAudio driver and a sound server of the test's
# own: the program's stream appears there and what its sink plays is music, not silence.
# usage: run_under_wine.sh BUILD_WIN_FOLDER WINE_RUN
set -u
build=$1
wine_run=$2
here=$(dirname "$(realpath "$0")")
. "$here/../headless/xvfb.sh"
. "$here/../headless/sound_server.sh"
. "$here/private_prefix.sh"
work=$(mktemp -d)
recorder_pid=
finish() {
    WINEPREFIX=$work/prefix wineserver -k 2>/dev/null
    if [ -n "$recorder_pid" ]; then
        kill "$recorder_pid" 2>/dev/null
        wait "$recorder_pid" 2>/dev/null
    fi
    stop_sound_server
    stop_xvfb
    rm -rf "$work"
}
trap finish EXIT
start_sound_server "$work" || exit 1
start_xvfb 800x600x24 || exit 1
trap finish EXIT
private_prefix "$build" "$wine_run" "$work/prefix" || exit 1
fail() {
    echo "FAIL: $*"
    exit 1
}

# The program folder as it ships: the program, its DLLs and data/.
mkdir "$work/ostrel"
cp "$build"/ostrel.exe "$build"/*.dll "$work/ostrel/"
cp -r "$build/data" "$work/ostrel/data"

# A real picture on the screen, not a flat one.
expect_picture() {
    screen_is_picture ||
        fail "the frame at about $1 s is flat (brightness percentiles ${low:-?} to ${high:-?})"
    echo "frame at about $1 s: brightness percentiles $low to $high"
}

# Standard error as written on Windows: lines end in CR LF.
stderr_text() {
    tr -d '\r' <"$work/stderr.raw"
}

# Starts the program from its folder (run as its own process group by timeout), playing through
# its own sound output.
start_program() {
    (cd "$work/ostrel" &&
        exec timeout -k 5 "$1" bash "$here/wine_with_sound.sh" ostrel.exe 2>"$work/stderr.raw") &
    pid=$!
}

# Prints the loudness of the recording: "MEAN MAX" in dB (of full scale).
loudness() {
    ffmpeg -hide_banner -nostats -f s16le -ar 44100 -ac 2 -i "$work/heard.raw" -af volumedetect \
        -f null - 2>&1 | sed -n 's/.*\(mean\|max\)_volume: \(-\?[0-9.]*\) dB/\2/p' | xargs
}

# Starts the program and waits for its dialog, whose id it leaves in $dialog; without one, says
# how the program stands and what it and Wine wrote.
start_to_dialog() {
    start_program "$1"
    dialog=$(wait_window '^Config$' 60 "$pid") && return 0
    process_state "$pid"
    fail "no configuration dialog ($state): $(stderr_text)"
}

# --- a whole run to Escape -------------------------------------------------------------------
export OSTREL_TRACE_SETTINGS=1
parec -d heard.monitor --format=s16le --rate=44100 --channels=2 --raw >"$work/heard.raw" &
recorder_pid=$!
start_to_dialog 150
sleep 1
xdotool windowfocus --sync "$dialog" key Return
window=$(wait_window '^Ostrel$' 60 "$pid") || fail "no presentation window"
shown=$SECONDS
geometry=$(xdotool getwindowgeometry "$window" | sed -n 's/^ *Geometry: //p')
[ "$geometry" = "800x600" ] || fail "the presentation window is $geometry, not 800x600"
stderr_text | grep -q "^settings: 800 x 600, 32 bits, fullscreen 1, music 1$" ||
    fail "the dialog's defaults did not arrive: $(stderr_text)"
sleep $((5 - (SECONDS - shown)))
expect_picture 5
streams=$(sink_inputs)
echo "streams on the sound server (index, client): ${streams//$'\n'/; }"
# Wine names the client after the program file's version information (its product name).
grep -q ' Ostrel$' <<<"$streams" || fail "ostrel.exe has no stream on the sound server"
sleep $((20 - (SECONDS - shown)))
expect_picture 20
escape_ends "$window" "$pid" || fail "Escape did not end it cleanly"
kill "$recorder_pid"
wait "$recorder_pid"
recorder_pid=
# The soundtrack's quietest stretches in its first 20 s are far above the -91 dB of silence.
read -r mean max <<<"$(loudness)"
echo "heard: $(($(stat -c %s "$work/heard.raw") / 176400)) s, mean $mean dB, max $max dB"
awk -v mean="${mean:--99}" 'BEGIN { exit !(mean > -40) }' ||
    fail "what the sink played is silence or near it (mean ${mean:-?} dB)"
echo "whole run: dialog, 800x600 full screen, pictures, music heard, Escape, exit 0"
