# Shared helpers for the headless runs: a private X server and a user confirming the dialog.
# Source it; needs Xvfb and xdotool.

# Starts Xvfb on a display of its own choosing (no race with other servers) with the given
# screen (default 800x600x24) and exports DISPLAY. -noreset: by default the server resets when
# its last client leaves, and refuses a client that connects in that moment; with wait_window's
# xdotool coming and going every 0.2 s, a program starting then got no display (SDL fell back
# to Wayland and showed no window; Wine's desktop kept its null driver for later starts).
start_xvfb() {
    local screen=${1:-800x600x24}
    XVFB_NUMBER=$(mktemp)
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$XVFB_NUMBER" >/dev/null 2>&1 &
    XVFB_PID=$!
    trap stop_xvfb EXIT
    for _ in $(seq 1 100); do
        if [ -s "$XVFB_NUMBER" ]; then
            export DISPLAY=":$(cat "$XVFB_NUMBER")"
            return 0
        fi
        sleep 0.05
    done
    echo "could not start Xvfb" >&2
    return 1
}

stop_xvfb() {
    if [ -n "${XVFB_PID:-}" ]; then
        kill "$XVFB_PID" 2>/dev/null
        wait "$XVFB_PID" 2>/dev/null
    fi
    rm -f "${XVFB_NUMBER:-}"
    XVFB_PID=
}

# Starts openbox on the display and waits until it manages windows. A window manager answers
# the requests a desktop answers: without one Wine waits for each full-screen window it hides
# (2 s each) and a GTK dialog takes Alt+F4 itself.
start_window_manager() {
    local log
    log=$(mktemp)
    openbox --sm-disable >"$log" 2>&1 &
    WM_PID=$!
    for _ in $(seq 300); do
        if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then
            rm -f "$log"
            return 0
        fi
        kill -0 "$WM_PID" 2>/dev/null || break
        sleep 0.1
    done
    echo "the window manager did not start:"
    sed 's/^/    /' "$log"
    rm -f "$log"
    return 1
}

stop_window_manager() {
    if [ -n "${WM_PID:-}" ]; then
        kill "$WM_PID" 2>/dev/null
        wait "$WM_PID" 2>/dev/null
    fi
    WM_PID=
}

# Waits up to $2 seconds for a window whose name matches $1 while process $3 lives; prints its id.
wait_window() {
    local name=$1 limit=$2 pid=$3 id
    local deadline=$((SECONDS + limit))
    while [ "$SECONDS" -lt "$deadline" ] && kill -0 "$pid" 2>/dev/null; do
        id=$(xdotool search --onlyvisible --name "$name" 2>/dev/null | head -1)
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        sleep 0.2
    done
    return 1
}

# Leaves in $state how process $1 stands: "still running", or (reaping it) its exit code.
process_state() {
    state="still running"
    if ! kill -0 "$1" 2>/dev/null; then
        wait "$1"
        state="ended with exit code $?"
    fi
}

# Presses Enter in the configuration dialog of process $1, as a user accepting the defaults.
confirm_dialog() {
    local id
    id=$(wait_window '^Config$' "${2:-10}" "$1") || return 1
    xdotool windowfocus --sync "$id" key Return
}

# Presses Escape in window $1 of process $2, as a user ending the show early, and waits for the
# process: it must end with exit code 0.
escape_ends() {
    local code
    xdotool windowfocus --sync "$1" key Escape
    wait "$2"
    code=$?
    [ "$code" -eq 0 ] && return 0
    echo "expected exit code 0 after Escape, got $code"
    return 1
}

# The start every headless run of the program shares: a screen of SIZE (WxHxD) and the program
# quiet (reports printed, not boxed; SDL's silent dummy sound device).
start_quiet_run() {
    start_xvfb "$1" || return 1
    export OSTREL_QUIET_BOXES=1 OSTREL_AUDIO=sdl SDL_AUDIODRIVER=dummy
}

# --- the traced clock (OSTREL_TRACE_CLOCK=1) ------------------------------------------------

# The music position last traced into FILE (lines may end in CR LF, as on Windows).
traced_clock() {
    tr -d '\r' <"$1" | grep -a '^[0-9]* -\?[0-9]*$' | tail -n 1 | cut -d' ' -f2
}

# Waits until the position traced into FILE by process PID reaches MS, for MS / 1000 + 120 s at
# most. Otherwise says why (with the trace's last lines that are not clock lines) and returns 1;
# a process that has ended is reaped, and $state says how it ended ("still running" if not).
wait_traced_clock() {
    local trace=$1 pid=$2 ms=$3 deadline=$(($3 / 1000 + 120 + SECONDS))
    state="still running"
    until [ "$(traced_clock "$trace")" -ge "$ms" ] 2>/dev/null; do
        if [ "$SECONDS" -ge "$deadline" ]; then
            echo "the presentation did not reach $ms ms"
            return 1
        fi
        if ! kill -0 "$pid" 2>/dev/null; then
            process_state "$pid"
            echo "the program $state at $(traced_clock "$trace") ms:" \
                "$(grep -av '^\[\|^[0-9]\|^frame' "$trace" | tail -5)"
            return 1
        fi
        sleep 0.2
    done
}

# --- pictures on the screen -----------------------------------------------------------------

# Grabs one frame of the screen (SIZE WxH) into FILE.
grab_screen() {
    ffmpeg -loglevel error -y -f x11grab -video_size "$1" -i "$DISPLAY" -frames:v 1 "$2"
}

# Grey levels in region CROP (ffmpeg's W:H:X:Y) of picture FILE: the loading screen is one flat
# grey beside its picture, the presentation's frames draw over the whole screen.
grey_levels() {
    ffmpeg -loglevel error -i "$1" -vf "crop=$2" -f rawvideo -pix_fmt gray - |
        od -An -v -tu1 -w1 | sort -u | wc -l
}

# Grabs the screen (SIZE) into FILE once a second until region CROP holds a frame of the
# presentation (16 grey levels or more), for LIMIT s at most while process PID lives. Leaves the
# count in $levels; fails when no such frame came.
wait_presentation_frame() {
    local size=$1 file=$2 crop=$3 limit=$4 pid=$5
    local deadline=$((SECONDS + limit))
    levels=0
    while [ "$SECONDS" -lt "$deadline" ] && kill -0 "$pid" 2>/dev/null; do
        grab_screen "$size" "$file"
        levels=$(grey_levels "$file" "$crop")
        [ "$levels" -ge 16 ] && return 0
        sleep 1
    done
    return 1
}

# Prints signalstats' KEY for each of the next COUNT frames of the 800 x 600 screen, read with
# the given input options.
screen_stats() {
    local key=$1 count=$2
    shift 2
    ffmpeg -loglevel fatal -f x11grab -video_size 800x600 "$@" -i "$DISPLAY" -frames:v "$count" \
        -vf "signalstats,metadata=print:key=lavfi.signalstats.$key:file=-" -f null - |
        sed -n "s/^lavfi.signalstats.$key=//p"
}

# A real picture on the screen, not a flat one: the 10th and 90th brightness percentiles far
# apart. Leaves them in $low and $high.
screen_is_picture() {
    low=$(screen_stats YLOW 1)
    high=$(screen_stats YHIGH 1)
    [ -n "$low" ] && [ -n "$high" ] && [ $((high - low)) -ge 24 ]
}

# FILE, the program's standard error, without its clock trace (OSTREL_TRACE_CLOCK=1: a "µs t"
# line per position read, a "frame drawn=..." line per frame drawn): what it reported.
without_clock_trace() {
    grep -Ev '^[0-9]+ -?[0-9]+$|^frame drawn=' "$1"
}

monotonic_us() {
    python3 -c 'import time; print(time.monotonic_ns() // 1000)'
}

# Grabs the screen into WORK/grab-N.xwd between two monotonic stamps (the clock of the trace's
# at= values) and lists it in WORK/grabs, for tests/headless/match_grabs.py.
grab_stamped() {
    local work=$1 n=$2 before after
    before=$(monotonic_us)
    xwd -root -silent >"$work/grab-$n.xwd"
    after=$(monotonic_us)
    echo "$n $before $after" >>"$work/grabs"
}
