#!/usr/bin/env bash
# The whole presentation under Xvfb, audible on SDL's dummy audio device, its clock traced
# (OSTREL_TRACE_CLOCK=1): it ends by itself with exit code 0 on a frame drawn for 306100 ms or later,
# draws frames all through the show (every second of it has one), writes nothing to standard
# error but the trace, and the screen grabbed every 35 s or so shows byte for byte the capture
# tool's frame of a step the trace says was on the screen then.
# usage: run_whole.sh PROGRAM CAPTURE FOLDER
set -u
program=$1
capture=$(realpath "$2")
folder=$3 # holds data/
end_ms=306100
here=$(dirname "$(realpath "$0")")
. "$here/xvfb.sh"
start_quiet_run 800x600x24 || exit 1
work=$(mktemp -d)
trap 'rm -rf "$work"; stop_xvfb' EXIT
cd "$folder" || exit 1
started=$SECONDS
OSTREL_TRACE_CLOCK=1 timeout -k 5 480 "$program" 2>"$work/stderr" &
pid=$!
confirm_dialog "$pid" 20 || { echo "no dialog"; exit 1; }
window=$(wait_window '^Ostrel$' 120 "$pid") || { echo "no presentation window"; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$window")"
left=$X top=$Y
# Grabs through the show, none near its end, where the window closes.
grabs=0
next=$((SECONDS + 20))
while kill -0 "$pid" 2>/dev/null; do
    if [ "$SECONDS" -ge "$next" ] && [ "$(traced_clock "$work/stderr")" -lt 295000 ] 2>/dev/null; then
        grab_stamped "$work" "$grabs"
        grabs=$((grabs + 1))
        next=$((SECONDS + 35))
    fi
    sleep 0.5
done
wait "$pid"
code=$?
echo "ran $((SECONDS - started)) s"
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
[ "$code" -eq 0 ] || fail "expected exit code 0 at the end, got $code"

# Anything but the clock trace is a report.
without_clock_trace "$work/stderr" >"$work/reports"
[ -s "$work/reports" ] && fail "written to standard error: $(head -c 2000 "$work/reports")"
# The show ends on the first drawn step at or after its end; the position read for that frame
# may be a few ms short of it (the frame is drawn for the moment it will be seen).
sed -n 's/^frame drawn=\(-\{0,1\}[0-9]*\) .*/\1/p' "$work/stderr" >"$work/times"
frames=$(wc -l <"$work/times")
last=$(tail -n 1 "$work/times")
[ "${last:--1}" -ge "$end_ms" ] || fail "the last frame drawn is at ${last:-none} ms, not $end_ms or later"
# A show that freezes or stops early leaves seconds without a frame.
missing=$(awk -v end="$end_ms" '$1 >= 0 { seen[int($1 / 1000)] = 1 }
    END { for (s = 0; s < int(end / 1000); s++) if (!(s in seen)) { printf "%s%d", sep, s; sep = " " } }' \
    "$work/times")
[ -z "$missing" ] || fail "no frame in these seconds of the show: $missing"
python3 "$here/match_grabs.py" "$work/stderr" "$work/grabs" "$work" "$capture" 800x600 "$left" "$top" ||
    fail "a grab is not the frame of a step drawn then"
[ "$failures" -eq 0 ] || exit 1
echo "ok: $frames frames up to $last ms, every second drawn, the grabs the frames of their steps, nothing else on standard error, exit 0"
