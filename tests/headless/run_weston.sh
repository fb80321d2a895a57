#!/usr/bin/env bash
# The desktop program under a compositor with a frame clock: Weston repaints on its own clock
# (60 Hz, slower when the machine is loaded) and the program reaches it through SDL's Wayland
# driver. Weston runs in a window of a private Xvfb (its X11 back end): its headless back end
# offers no seat, and SDL 2.26's Wayland driver crashes in SDL_Init without one. The dialog is
# GTK's, shown on the Xvfb (GDK_BACKEND=x11) and answered there with xdotool, as in the other
# headless tests: the dialog is not what is under test. The show is ended by SIGTERM, which SDL
# turns into the quit request Escape also gives.
# From the client's Wayland log (WAYLAND_DEBUG=client) and the program's trace
# (OSTREL_TRACE_CLOCK=1) over PLAY_MS of a fast scene:
# - frames are presented at the compositor's rate: a frame is committed for most of the
#   compositor's answers to the window's frame callbacks;
# - never more than one frame per repaint: between two commits of the window's surface the
#   frame callback requested with the first has been answered;
# - the drawn step is the one due at presentation: drawn step minus the position heard when the
#   compositor answered the frame's callback (median, 1 %, 99 %) stays within a step and a half.
# usage: run_weston.sh PROGRAM FOLDER [FROM_MS] [UNTIL_MS]
set -u
program=$(realpath "$1")
folder=$2 # holds data/
from=${3:-3000}
until=${4:-13000}
here=$(dirname "$(realpath "$0")")
. "$here/xvfb.sh"
start_quiet_run 1024x768x24 || exit 1
work=$(mktemp -d)
chmod 700 "$work"
pid= weston_pid=
finish() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    [ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null && wait "$weston_pid" 2>/dev/null
    [ -n "${OSTREL_WESTON_KEEP:-}" ] && mkdir -p "$OSTREL_WESTON_KEEP" &&
        cp "$work"/log "$work"/clocks "$work"/weston.log "$OSTREL_WESTON_KEEP"/ 2>/dev/null
    rm -rf "$work"
    stop_xvfb
}
trap finish EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}

export XDG_RUNTIME_DIR=$work
socket=ostrel-weston-$$
weston --backend=x11-backend.so --socket="$socket" --width=1024 --height=768 --use-pixman \
    --shell=kiosk-shell.so --no-config --idle-time=0 >"$work/weston.log" 2>&1 &
weston_pid=$!
for _ in $(seq 100); do
    [ -S "$work/$socket" ] && break
    sleep 0.1
done
[ -S "$work/$socket" ] || fail "Weston did not start: $(tail -5 "$work/weston.log")"

cd "$folder" || exit 1
python3 -c 'import time; print(time.time_ns() // 1000, time.monotonic_ns() // 1000)' \
    >"$work/clocks"
WAYLAND_DISPLAY=$socket SDL_VIDEODRIVER=wayland GDK_BACKEND=x11 WAYLAND_DEBUG=client \
    OSTREL_TRACE_CLOCK=1 timeout -k 5 $((until / 1000 + 150)) "$program" 2>"$work/log" &
pid=$!
# Fullscreen unchecked (Tab goes Go!, Cancel, the list, Fullscreen), Enter takes the rest.
dialog=$(wait_window '^Config$' 60 "$pid") || fail "no dialog"
xdotool windowfocus --sync "$dialog" key Tab Tab Tab Tab space Return

if ! wait_traced_clock "$work/log" "$pid" "$until"; then
    [ "$state" = "still running" ] || pid=
    fail "see above"
fi
python3 -c 'import time; print(time.time_ns() // 1000, time.monotonic_ns() // 1000)' \
    >>"$work/clocks"
kill -TERM "$pid"
wait "$pid"
code=$?
pid=
[ "$code" -eq 0 ] || fail "the program ended with exit code $code after SIGTERM"

python3 - "$work/log" "$work/clocks" "$from" "$until" <<'PY'
import re, statistics, sys
log, clocks, start, end = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
(real0, mono0), (real1, mono1) = [tuple(int(v) for v in l.split()) for l in open(clocks)]
offset = ((real0 - mono0) + (real1 - mono1)) / 2  # realtime - monotonic, µs
reads, frames, commits, dones, requested = [], [], {}, {}, {}
# The Wayland log's stamps are realtime µs cut to 32 bits, printed as ms.
wrap = 2**32
def wayland_us(ms, fraction):
    us = int(ms) * 1000 + int(fraction)
    base = (real0 // wrap) * wrap
    return base + us if base + us >= real0 - 600_000_000 else base + wrap + us
for line in open(log, errors='replace'):
    line = line.rstrip('\n')
    if m := re.match(r'^(\d+) (-?\d+)$', line):
        reads.append((int(m[1]) + offset, int(m[2])))
    elif m := re.match(r'^frame drawn=(-?\d+) run=(\d+) seen=(-?\d+) shown=(-?\d+) at=(\d+)$', line):
        frames.append((int(m[1]), int(m[5]) + offset))
    elif m := re.match(r'^\[\s*(\d+)\.(\d+)\]\s+-> wl_surface@(\d+)\.frame\(new id wl_callback@(\d+)\)', line):
        requested[int(m[4])] = int(m[3])
    elif m := re.match(r'^\[\s*(\d+)\.(\d+)\]\s+-> wl_surface@(\d+)\.commit\(\)', line):
        commits.setdefault(int(m[3]), []).append(wayland_us(m[1], m[2]))
    elif m := re.match(r'^\[\s*(\d+)\.(\d+)\]\s+wl_callback@(\d+)\.done\((\d+)\)', line):
        surface = requested.pop(int(m[3]), None)
        if surface is not None:
            dones.setdefault(surface, []).append((wayland_us(m[1], m[2]), int(m[4])))
if not commits or not frames:
    print('FAIL: no commits or no traced frames'); sys.exit(1)
window = max(commits, key=lambda s: len(commits[s]))
def heard_at(us):
    for (u0, t0), (u1, t1) in zip(reads, reads[1:]):
        if u0 <= us <= u1 and u1 > u0:
            return t0 + (t1 - t0) * (us - u0) / (u1 - u0)
    return None
# The stretch measured, on the monotonic clock.
begin = next(u for u, t in reads if t >= start)
finish = next(u for u, t in reads if t >= end)
cs = [c for c in commits[window] if begin <= c <= finish]
ds = [d for d in dones.get(window, []) if begin <= d[0] <= finish]
seconds = (finish - begin) / 1e6
doubles = sum(1 for a, b in zip(cs, cs[1:]) if not any(a < d[0] <= b for d in ds))
gaps = [b[1] - a[1] for a, b in zip(ds, ds[1:])]
# Each frame is seen when the compositor answers the callback asked for with its commit: the
# first answer after the commit.
late = []
for drawn, at in frames:
    if not begin <= at <= finish:
        continue
    commit = max((c for c in cs if c <= at), default=None)
    shown = next((d[0] for d in ds if commit is not None and d[0] > commit), None)
    heard = heard_at(shown) if shown else None
    if heard is not None:
        late.append(drawn - heard)
late.sort()
pick = lambda q: late[min(len(late) - 1, int(q * len(late)))]
print(f'figures: {len(cs) / seconds:.1f} frames committed and {len(ds) / seconds:.1f} answered '
      f'a second; callback times {statistics.median(gaps) if gaps else 0} ms apart (median); '
      f'{doubles} commits without an answer in between; drawn step - heard at presentation: '
      f'median {statistics.median(late):.1f} ms, 1 % {pick(0.01):.1f} ms, 99 % {pick(0.99):.1f} ms '
      f'over {len(late)} frames')
ok = True
if doubles:
    print('FAIL: more than one frame in a repaint'); ok = False
if len(cs) < len(ds) / 2:
    print('FAIL: frames missed most of the repaints'); ok = False
if not late or abs(statistics.median(late)) > 22.5:
    print('FAIL: the drawn step is not the one due at presentation'); ok = False
sys.exit(0 if ok else 1)
PY
