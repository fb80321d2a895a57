#!/usr/bin/env bash
# Drives the configuration dialog like a user, under Xvfb, and reads from the program's trace
# which settings reached the display. The program runs in an empty folder: without data/ it
# stops soon after the display opens, whatever was chosen.
# usage: dialog_xvfb.sh PROGRAM [SCREENSHOT.png]
set -euo pipefail
. "$(dirname "$0")/headless/xvfb.sh"

program=$(realpath "$1")
screenshot=${2:-}
work=$(mktemp -d)
pids=()
failures=0

cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    stop_window_manager || true
    stop_xvfb || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# Starts the program and waits for its dialog, then gives the dialog the keyboard focus.
open_dialog() {
    (cd "$work/run" && OSTREL_TRACE_SETTINGS=1 OSTREL_QUIET_BOXES=1 OSTREL_AUDIO=sdl SDL_AUDIODRIVER=dummy \
        NO_AT_BRIDGE=1 exec timeout -k 2 60 "$program" >"$work/out" 2>"$work/err") &
    program_pid=$!
    dialog="" info=""
    local child
    for _ in $(seq 300); do
        child=$(pgrep -P "$program_pid" || true)
        if [ -n "$child" ]; then
            dialog=$(xdotool search --all --onlyvisible --pid "$child" --name '^Config$' \
                2>/dev/null | head -1 || true)
        fi
        # The client area on the screen (xwininfo counts a window manager's frame right).
        [ -n "$dialog" ] && info=$(xwininfo -id "$dialog" 2>/dev/null) && break
        sleep 0.1
    done
    [ -n "$info" ] || { echo "no dialog"; cat "$work/err"; exit 1; }
    xdotool windowfocus --sync "$dialog"
    dialog_x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
    dialog_y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
    dialog_width=$(sed -n 's/.*Width: *//p' <<<"$info")
    dialog_height=$(sed -n 's/.*Height: *//p' <<<"$info")
}

# Clicks a point given in dialog units (the client area is 142 x 131 of them).
click_at() {
    local x=$(($1 * dialog_width / 142)) y=$(($2 * dialog_height / 131))
    xdotool mousemove --window "$dialog" "$x" "$y" click 1
    sleep 0.2
}

# Waits for the program to end; sets `code`.
wait_program() {
    code=0
    wait "$program_pid" || code=$?
}

trace() {
    grep '^settings:' "$work/err" || true
}

expect_settings() {
    local name=$1 expected=$2
    wait_program
    local got
    got=$(trace)
    if [ "$got" != "settings: $expected" ]; then
        fail "$name: expected 'settings: $expected', got '$got' (exit $code)"
        sed 's/^/    /' "$work/err"
    elif [ "$code" -ge 124 ]; then
        fail "$name: the program did not end by itself (exit $code)"
    else
        echo "ok: $name ($got, exit $code)"
    fi
}

expect_ended() {
    local name=$1
    wait_program
    if [ "$code" -ne 0 ] || [ -n "$(trace)" ] || [ -s "$work/err" ]; then
        fail "$name: expected exit 0 with no display and no message; exit $code"
        sed 's/^/    /' "$work/err"
    else
        echo "ok: $name (exit 0, no display)"
    fi
}

dialog_still_open() {
    kill -0 "$program_pid" 2>/dev/null && xwininfo -id "$dialog" | grep -q IsViewable
}

mkdir -p "$work/run"

# With no display for the dialog (the presentation's own video driver needs none), start-up
# ends with the report and exit code 1.
code=0
(cd "$work/run" && env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen \
    OSTREL_AUDIO=sdl SDL_AUDIODRIVER=dummy OSTREL_QUIET_BOXES=1 timeout -k 2 20 "$program" 2>"$work/err") ||
    code=$?
if [ "$code" -ne 1 ] || [ "$(cat "$work/err")" != 'Startup Dialog: Can`t create startup dialog' ]; then
    fail "no display: exit $code, $(cat "$work/err")"
else
    echo "ok: no display for the dialog (the report, exit 1)"
fi

# With no display server at all and no driver asked for, SDL would fall back to a driver that
# shows nothing and the presentation would play unseen: start-up ends with the report instead.
code=0
(cd "$work/run" && env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:0.99 OSTREL_AUDIO=sdl SDL_AUDIODRIVER=dummy \
    OSTREL_QUIET_BOXES=1 timeout -k 2 20 "$program" 2>"$work/err") || code=$?
if [ "$code" -ne 1 ] || ! grep -q "^Platform: Could not open the display: no display server" "$work/err"; then
    fail "no display server: exit $code, $(cat "$work/err")"
else
    echo "ok: no display server (the report, exit 1)"
fi

start_xvfb 1024x768x24 || exit 1
trap cleanup EXIT

# Without a window manager the dialog itself takes Alt+F4.
open_dialog
xdotool key alt+F4
expect_ended "Alt+F4 without a window manager"

start_window_manager || exit 1

open_dialog
if [ -n "$screenshot" ]; then
    frame=$(xprop -id "$dialog" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    read -r left right top bottom <<<"$frame"
    ffmpeg -loglevel error -y -f x11grab \
        -video_size "$((dialog_width + left + right))x$((dialog_height + top + bottom))" \
        -i "$DISPLAY+$((dialog_x - left)),$((dialog_y - top))" -frames:v 1 "$screenshot"
fi
xdotool key Return
expect_settings "Enter takes the defaults" "800 x 600, 32 bits, fullscreen 1, music 1"
grep -qx 'dim flashes: 0' "$work/err" || fail "Dim flashing lights is on by default"

# Mouse: the check boxes' boxes, then "Go!".
open_dialog
click_at 16 86 # Music
click_at 16 62 # Fullscreen
click_at 30 118
expect_settings "unchecking Music and Fullscreen, then Go!" \
    "800 x 600, 32 bits, fullscreen 0, music 0"

# "Dim flashing lights" starts off and reaches the program when checked.
open_dialog
click_at 16 104 # Dim flashing lights
click_at 30 118
expect_settings "checking Dim flashing lights, then Go!" \
    "800 x 600, 32 bits, fullscreen 1, music 1"
if ! grep -qx 'dim flashes: 1' "$work/err"; then
    fail "Dim flashing lights did not reach the program"
    sed 's/^/    /' "$work/err"
fi

# Keyboard: Tab goes Go!, Cancel, the list, Fullscreen, True Color, Music.
open_dialog
xdotool key Tab Tab Tab Tab space Tab Tab space Return
expect_settings "the same with Tab and space, Enter on a check box" \
    "800 x 600, 32 bits, fullscreen 0, music 0"

open_dialog
xdotool key Tab Tab Tab Down Down Tab Tab space Return
expect_settings "1280 x 960 from the list, True Color off" \
    "1280 x 960, 16 bits, fullscreen 1, music 1"

open_dialog
xdotool key Escape
sleep 0.5
if dialog_still_open; then
    xdotool key Return
    expect_settings "Escape changes nothing" "800 x 600, 32 bits, fullscreen 1, music 1"
else
    fail "Escape closed the dialog"
    wait_program
fi

# Enter on the focused "Cancel" presses it, not the default button.
open_dialog
xdotool key Tab Tab Tab Down Down shift+Tab Return
expect_ended "1280 x 960, then Cancel"

open_dialog
click_at 110 118
expect_ended "Cancel clicked"

open_dialog
xdotool key alt+F4
expect_ended "Alt+F4"

# The close box is the rightmost button of the caption.
open_dialog
xdotool mousemove "$((dialog_x + dialog_width - 11))" "$((dialog_y - 11))" click 1
expect_ended "the close box"

if [ "$failures" -ne 0 ]; then
    echo "$failures failed"
    exit 1
fi
echo "all dialog runs passed"
