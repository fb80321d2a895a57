#!/usr/bin/env bash
# ostrel.exe under Wine, Xvfb and a window manager, in one prefix: started from another folder
# by its full path (it finds its data beside itself and plays, or stops with the run-time error
# box and that error's exit code, leaving no process behind), then its Win32 dialog driven with
# keys (the settings that reached the program from its trace, or Cancel and closing it ending
# with exit code 0 and no window).
# usage: run_cases_wine.sh BUILD_WIN_FOLDER WINE_RUN
set -u
build=$(realpath "$1")
wine_run=$(realpath "$2")
here=$(dirname "$(realpath "$0")")
. "$here/../headless/xvfb.sh"
. "$here/private_prefix.sh"
work=$(mktemp -d)
wine_session "$build" "$wine_run" "$work" || exit 1
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# The program folder as it ships, and an empty folder to start it from.
mkdir "$work/ostrel" "$work/elsewhere"
cp "$build"/ostrel.exe "$build"/*.dll "$work/ostrel/"
program=$work/ostrel/ostrel.exe


# Standard error as written on Windows: lines end in CR LF.
stderr_text() {
    tr -d '\r' <"$work/err"
}

# Starts the program from $work/elsewhere with the given environment (as for env), its standard
# error into $work/err. Waits for the dialog, whose id it leaves in $dialog, and gives it the
# keyboard.
start_to_dialog() {
    (cd "$work/elsewhere" && exec env "$@" timeout -k 5 60 "$wine_run" "$program" 2>"$work/err") &
    pid=$!
    dialog=$(wait_window '^Config$' 60 "$pid") && xdotool windowfocus --sync "$dialog" && return 0
    process_state "$pid"
    fail "$name: no configuration dialog ($state): $(stderr_text)"
    return 1
}

# Waits for the program; leaves its exit code in $code.
wait_program() {
    code=0
    wait "$pid" || code=$?
}

# --- started elsewhere: the data beside the program, and what a damaged picture does ---------

# The error cases show the box (no OSTREL_QUIET_BOXES): the program must wait for it to be
# closed and only then end with the error number.
# name | change to the program's data/ | exit code | the line after the report ('-': it plays)
while IFS='|' read -r name change expected detail; do
    rm -rf "$work/ostrel/data"
    cp -r "$build/data" "$work/ostrel/data"
    (cd "$work/ostrel/data" && eval "$change")
    # A run that should play stops at once on an error, with no box to wait for.
    quiet=OSTREL_QUIET_BOXES=$([ "$detail" = - ] && echo 1)
    start_to_dialog OSTREL_TRACE_CLOCK=1 "$quiet" || continue
    xdotool key Return
    if [ "$detail" = - ]; then
        # Frames at a position past the start: every picture and the music were found.
        window=$(wait_window '^Ostrel$' 60 "$pid") || window=
        if [ -z "$window" ] || ! wait_traced_clock "$work/err" "$pid" 100 >"$work/why"; then
            fail "$name: no presentation playing: $(cat "$work/why" 2>/dev/null)"
            kill "$pid" 2>/dev/null
            wait_program
            continue
        fi
        xdotool windowfocus --sync "$window" key Escape
        wait_program
        # Nothing but the clock's trace.
        others=$(stderr_text | grep -av '^[0-9]* -\?[0-9]*$\|^frame drawn=')
        if [ "$code" -eq "$expected" ] && [ -z "$others" ]; then
            echo "ok: $name (played to $(traced_clock "$work/err") ms, Escape, exit $code)"
        else
            fail "$name: exit code $code after Escape (expected $expected), and wrote: $others"
        fi
        continue
    fi
    box=$(wait_window '^Error$' 60 "$pid") || box=
    problem=
    if [ -z "$box" ]; then
        problem="no Error box"
        kill "$pid" 2>/dev/null
    else
        kill -0 "$pid" 2>/dev/null || problem="the program did not wait for its box"
        # The report comes at once: the window is not taken down first.
        [ -n "$(xdotool search --onlyvisible --name '^Ostrel$' 2>/dev/null)" ] ||
            problem="$problem; the presentation window is gone behind the box"
        xdotool windowfocus --sync "$box" key Return
    fi
    wait_program
    report=$(stderr_text | grep -a -A1 '^Error: ')
    grep -qx "Error: Runtime error $expected at 0x[0-9A-F]*" <<<"$report" &&
        sed -n 2p <<<"$report" | grep -qx "$detail" ||
        problem="$problem; the report is not 'Runtime error $expected' and '$detail'"
    [ "$code" -eq "$expected" ] || problem="$problem; exit code $code, not $expected"
    if [ -n "$problem" ]; then
        fail "$name: ${problem#; }; it wrote: $(stderr_text)"
    else
        echo "ok: $name (Error box, $(head -1 <<<"$report"), exit $code)"
    fi
done <<'CASES'
all data beside the program|:|0|-
a picture one byte short|truncate -s -1 p2.zrk|100|data/p2\.zrk: ends after [0-9]* of [0-9]* bytes
a picture missing|rm p2.zrk|2|data/p2\.zrk: no such file
CASES

# --- the dialog ---------------------------------------------------------------------------------

# The program runs without data/ beside it: once its settings are traced it has nothing more to
# show and is stopped. The tab order from "Go!", which has the focus: Cancel, the list,
# Fullscreen, True Color, Music, Dim flashing lights. Down in the closed list picks the next
# size; space toggles a check box; Enter presses "Go!" unless a push button has the focus.
rm -rf "$work/ostrel/data"
# name | keys | the settings traced, then the dim flashes ('-': the program ends, exit 0, nothing
# traced or written)
while IFS='|' read -r name keys settings dim; do
    start_to_dialog OSTREL_QUIET_BOXES=1 OSTREL_TRACE_SETTINGS=1 || continue
    # shellcheck disable=SC2086
    xdotool key $keys
    if [ "$settings" = - ]; then
        wait_program
        if [ "$code" -eq 0 ] && [ ! -s "$work/err" ]; then
            echo "ok: $name (exit $code, no show)"
        else
            fail "$name: expected exit 0 and nothing written, got exit $code: $(stderr_text)"
        fi
        continue
    fi
    deadline=$((SECONDS + 60))
    until grep -q '^dim flashes: ' "$work/err" || ! kill -0 "$pid" 2>/dev/null ||
        [ "$SECONDS" -ge "$deadline" ]; do
        sleep 0.1
    done
    kill "$pid" 2>/dev/null
    wait_program
    got=$(stderr_text | grep -a '^settings: \|^dim flashes: ' | xargs)
    if [ "$got" = "settings: $settings dim flashes: $dim" ]; then
        echo "ok: $name ($got)"
    else
        fail "$name: expected 'settings: $settings', 'dim flashes: $dim'; got '$got'"
    fi
done <<'CASES'
Escape does nothing, then Enter|Escape Return|800 x 600, 32 bits, fullscreen 1, music 1|0
1280 x 960 from the list, True Color off|Tab Tab Down Down Tab Tab space Return|1280 x 960, 16 bits, fullscreen 1, music 1|0
640 x 480, each check box toggled (True Color twice)|Tab Tab Up Tab space Tab space space Tab space Tab space Return|640 x 480, 32 bits, fullscreen 0, music 0|1
1280 x 960, then Enter on Cancel|Tab Tab Down Down shift+Tab Return|-|
Alt+F4|alt+F4|-|
CASES

# No run left a process behind: the prefix's server ends only when its last process has.
timeout 30 wineserver -w || fail "Wine processes left behind: $(pgrep -a -f 'wine|\.exe')"

if [ "$failures" -ne 0 ]; then
    echo "$failures failed"
    exit 1
fi
echo "all runs under Wine passed"
