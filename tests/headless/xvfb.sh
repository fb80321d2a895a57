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
