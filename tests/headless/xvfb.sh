# Shared helpers for the headless runs: a private X server and a user confirming the dialog.
# Source it; needs Xvfb and xdotool.

# Starts Xvfb on a free display with the given screen (default 800x600x24) and exports DISPLAY.
start_xvfb() {
    local screen=${1:-800x600x24}
    for n in $(seq 140 199); do
        [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
        Xvfb ":$n" -screen 0 "$screen" -nolisten tcp >/dev/null 2>&1 &
        XVFB_PID=$!
        for _ in $(seq 1 50); do
            if xdpyinfo -display ":$n" >/dev/null 2>&1; then
                export DISPLAY=":$n"
                trap stop_xvfb EXIT
                return 0
            fi
            sleep 0.1
        done
        kill "$XVFB_PID" 2>/dev/null
    done
    echo "could not start Xvfb" >&2
    return 1
}

stop_xvfb() {
    [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null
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

# Presses Enter in the configuration dialog of process $1, as a user accepting the defaults.
confirm_dialog() {
    local id
    id=$(wait_window '^Config$' "${2:-10}" "$1") || return 1
    xdotool windowfocus --sync "$id" key Return
}
