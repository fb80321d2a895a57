#!/usr/bin/env bash
# ostrel.exe under Wine, windowed at 640 x 480 (its dialog driven with keys): its window grabbed
# during the streaks, the cross-fade and the start of the tile scene is byte for byte the Linux
# capture tool's frame of a step its trace says was on the screen then.
# usage: frames_wine.sh BUILD_WIN_FOLDER WINE_RUN CAPTURE LINUX_BUILD_FOLDER (holds data/)
set -u
build=$(realpath "$1")
wine_run=$(realpath "$2")
capture=$(realpath "$3")
linux_build=$(realpath "$4")
here=$(dirname "$(realpath "$0")")
. "$here/../headless/xvfb.sh"
. "$here/private_prefix.sh"
work=$(mktemp -d)
wine_session "$build" "$wine_run" "$work" || exit 1

# The trace's stamps are steady_clock's: MinGW reads it from QueryPerformanceCounter, which Wine
# counts on CLOCK_MONOTONIC_RAW (measured against a program printing steady_clock on request:
# equal within the 0.2 to 4 ms the request took, while CLOCK_MONOTONIC was 197 ms away, slewed).
# The grabs are stamped on that clock, not on the headless runs' CLOCK_MONOTONIC.
raw_us() {
    python3 -c 'import time; print(time.clock_gettime_ns(time.CLOCK_MONOTONIC_RAW) // 1000)'
}

# Grabs the screen between two stamps (taken in one process: no start-up inside them) and cuts
# the window's inside, $2 (ffmpeg's W:H:X:Y), into $work/grab-$1.xwd, listed in $work/grabs:
# what is seen there, whatever X windows Wine makes for the window and its GL.
grab_window() {
    python3 - "$work/screen.xwd" >>"$work/grabs" <<'PY' || return 1
import subprocess, sys, time
stamp = lambda: time.clock_gettime_ns(time.CLOCK_MONOTONIC_RAW) // 1000
before = stamp()
subprocess.run(['xwd', '-root', '-silent', '-out', sys.argv[1]], check=True)
print(f'GRAB {before} {stamp()}')
PY
    sed -i "s/^GRAB /$1 /" "$work/grabs"
    ffmpeg -nostdin -loglevel error -i "$work/screen.xwd" -vf "crop=$2" "$work/grab-$1.xwd"
}

# Go! has the focus: Tab Tab reaches the list, Up picks 640 x 480, Tab and space clear
# Fullscreen, Enter presses Go!.
(cd "$work" && exec env OSTREL_TRACE_CLOCK=1 OSTREL_QUIET_BOXES=1 timeout -k 5 120 \
    "$wine_run" "$build/ostrel.exe" 2>"$work/err") &
pid=$!
dialog=$(wait_window '^Config$' 60 "$pid") || { echo "FAIL: no configuration dialog"; exit 1; }
xdotool windowfocus --sync "$dialog" key Tab Tab Up Tab space
pressed=$(raw_us)
xdotool key Return
window=$(wait_window '^Ostrel$' 60 "$pid") || { echo "FAIL: no presentation window"; exit 1; }
inside=$(xwininfo -id "$window" | awk '/Absolute upper-left X:/ { x = $NF } /Absolute upper-left Y:/ { y = $NF }
    /Width:/ { w = $2 } /Height:/ { h = $2 } END { print w ":" h ":" x ":" y }')
# The streaks, the cross-fade from 13 s, the tile scene from 14 s.
n=0
for ms in 8000 13600 15000; do
    wait_traced_clock "$work/err" "$pid" "$ms" || exit 1
    grab_window "$n" "$inside" || exit 1
    n=$((n + 1))
done
xdotool windowfocus --sync "$window" key Escape
wait "$pid"
ended=$(raw_us)
tr -d '\r' <"$work/err" >"$work/trace"

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
# A trace on another clock (or another origin) falls outside the run it was written in.
read -r first last < <(sed -n 's/^frame drawn=.* at=\([0-9]*\)$/\1/p' "$work/trace" | sed -n '1p;$p' | xargs)
if [ -z "${first:-}" ] || [ "$first" -le "$pressed" ] || [ "$last" -ge "$ended" ]; then
    fail "the trace's frames ($first to $last µs) are not between Enter ($pressed) and the end ($ended) on CLOCK_MONOTONIC_RAW"
fi
[ "${inside%:*:*}" = 640:480 ] || fail "the window's inside is ${inside%:*:*}, not 640:480"
# Wine's GL is the same Mesa as the capture tool's: each grab must be its step's frame to the
# byte (the grab is already cut to the window's inside, hence 0 0). A looser bound would let
# wrong steps through: the step 1.5 s earlier came 19 to 35 dB close, and with the trace 300 ms
# behind the screen the best candidates 31 to 45 dB.
cd "$linux_build" || exit 1
python3 "$here/../headless/match_grabs.py" "$work/trace" "$work/grabs" "$work" "$capture" 640x480 \
    0 0 || fail "a grab is not the frame of a step drawn then"
[ "$failures" -eq 0 ] || exit 1
echo "ok: ostrel.exe's window is the capture tool's frame of its traced steps"
