#!/usr/bin/env bash
# The desktop program by the frame rule on Xvfb with software GL: it plays windowed at SIZE
# through the glow ball with OSTREL_TRACE_CLOCK=1, its music started at START_MS
# (OSTREL_START_MS), so its first frame runs every step before it muted. From the trace: every
# 15 ms step of the music runs (steps per 10 s of music), each frame runs the steps since the last one drawn (none
# skipped, none drawn twice). From the screen: a frame grabbed while the show plays is
# ostrel-capture's frame of a step the trace says may have been on the screen then (the last
# drawn before the grab, or one presented during it), byte for byte where the window is on the
# screen.
# usage: run_frame_rule.sh PROGRAM CAPTURE FOLDER [SIZE] [FROM_MS] [UNTIL_MS] [START_MS]
set -u
program=$(realpath "$1")
capture=$(realpath "$2")
folder=$3 # holds data/
size=${4:-1280x960}
from=${5:-106100}
until=${6:-154000}
start_ms=${7:-100000}
here=$(dirname "$(realpath "$0")")
. "$here/xvfb.sh"
start_quiet_run "${size}x24" || exit 1
work=$(mktemp -d)
pid=
finish() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    [ -n "${OSTREL_FRAME_RULE_KEEP:-}" ] && mkdir -p "$OSTREL_FRAME_RULE_KEEP" &&
        cp "$work"/trace "$work"/grab* "$work"/verdict "$OSTREL_FRAME_RULE_KEEP"/ 2>/dev/null
    rm -rf "$work"
    stop_xvfb
}
trap finish EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}
cd "$folder" || exit 1

# The dialog's list, from its default 800 x 600.
case $size in
640x480) moves=(Up) ;;
800x600) moves=() ;;
1024x768) moves=(Down) ;;
1280x960) moves=(Down Down) ;;
*) fail "no such size in the dialog: $size" ;;
esac
OSTREL_TRACE_CLOCK=1 OSTREL_START_MS=$start_ms timeout -k 5 $(((until - start_ms) / 1000 + 150)) \
    "$program" 2>"$work/trace" &
pid=$!
dialog=$(wait_window '^Config$' 60 "$pid") || fail "no dialog"
# Tab goes Go!, Cancel, the list, Fullscreen (unchecked: a window of the screen's size).
xdotool windowfocus --sync "$dialog" key Tab Tab Tab "${moves[@]}" Tab space Return
window=$(wait_window '^Ostrel$' 150 "$pid") || fail "no presentation window"
# Where the window sits: with no window manager it stays where the program put it, (1, 1), so
# the screen shows the frame one pixel down and right, its last row and column off the screen.
eval "$(xdotool getwindowgeometry --shell "$window")"
left=$X top=$Y
[ "$left" -ge 0 ] && [ "$top" -ge 0 ] || fail "the window is at $left, $top"

clock() {
    traced_clock "$work/trace"
}
wait_clock() {
    wait_traced_clock "$work/trace" "$pid" "$1" && return
    [ "$state" = "still running" ] || pid=
    fail "see above"
}
# Grabs of the screen, each between two monotonic stamps, in the glow ball.
wait_clock $((from + 6000))
grabs=0
while [ "$(clock)" -lt $((until - 3000)) ] && [ "$grabs" -lt 8 ]; do
    grab_stamped "$work" "$grabs"
    grabs=$((grabs + 1))
    sleep 3
done
wait_clock "$until"
escape_ends "$window" "$pid" || exit 1
pid=

# The figures and the steps each grab may show, from the trace.
python3 - "$work/trace" "$work/grabs" "$from" "$until" "$start_ms" >"$work/verdict" <<'PY' || {
import re, statistics, sys
trace, grabs, start, end = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
music_start = int(sys.argv[5])
frames, heard = [], []
for line in open(trace, errors='replace'):
    m = re.match(r'frame drawn=(-?\d+) run=(\d+) seen=(-?\d+) shown=(-?\d+) at=(\d+)$', line)
    if m:
        frames.append(tuple(int(v) for v in m.groups()))
    m = re.match(r'\d+ (-?\d+)$', line)
    if m:
        heard.append(int(m.group(1)))
bad = 0
# The music starts where it was told, and the first frame runs every step from 0 to the one it
# draws.
if not heard or not music_start <= heard[0] < music_start + 1000:
    print(f'the first position read is {heard[:1]}, not the start at {music_start} ms')
    bad += 1
if not frames or frames[0][1] != frames[0][0] // 15 + 1:
    print(f'the first frame ran {frames[0][1] if frames else 0} steps to draw '
          f'{frames[0][0] if frames else None}')
    bad += 1
for a, b in zip(frames, frames[1:]):
    if b[0] <= a[0] or b[1] != (b[0] - a[0]) // 15:
        print(f'frame drawing {b[0]} after {a[0]} ran {b[1]} steps')
        bad += 1
inside = [f for f in frames if start <= f[0] < end]
if len(inside) < 2:
    print('too few frames in the stretch')
    sys.exit(1)
steps = (inside[-1][0] - inside[0][0]) // 15
music = inside[-1][3] - inside[0][3]
rate = steps * 10000 / music
late = sorted(f[0] - f[3] for f in inside)
pick = lambda q: late[min(len(late) - 1, int(q * len(late)))]
print(f'figures: {len(inside)} frames drawn, {steps} steps run over {music} ms of music: '
      f'{rate:.0f} steps per 10 s; drawn step - heard at presentation: median '
      f'{statistics.median(late):.0f} ms, 1 % {pick(0.01)} ms, 99 % {pick(0.99)} ms')
if bad or not 640 <= rate <= 690:
    sys.exit(1)
PY
    cat "$work/verdict"
    fail "the trace breaks the frame rule"
}
grep '^figures:' "$work/verdict"

# Each grab against the capture tool's frames of the steps it may show: byte for byte.
python3 "$here/match_grabs.py" "$work/trace" "$work/grabs" "$work" "$capture" "$size" "$left" "$top" |
    tee -a "$work/verdict"
[ "${PIPESTATUS[0]}" -eq 0 ] || fail "a grab is no step's frame"
