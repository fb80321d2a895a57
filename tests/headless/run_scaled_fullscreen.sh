#!/usr/bin/env bash
# Full screen on a display that offers only its own mode (Xvfb's single 1920 x 1080): each of
# the dialog's four sizes plays, drawn at its size and scaled to 1440 x 1080 in the middle of
# the screen, black bars beside it, and Escape ends it with exit code 0.
# usage: run_scaled_fullscreen.sh PROGRAM FOLDER [SCREENSHOT_PREFIX]
set -u
program=$1
folder=$2 # holds data/
keep=${3:-}
. "$(dirname "$0")/xvfb.sh"
start_quiet_run 1920x1080x24 || exit 1
work=$(mktemp -d)
trap 'rm -rf "$work"; stop_xvfb' EXIT
cd "$folder" || exit 1
export OSTREL_TRACE_SETTINGS=1
failures=0
pid=

fail() {
    echo "FAIL: $*"
    sed 's/^/    /' "$work/stderr"
    failures=$((failures + 1))
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    [ -n "$pid" ] && wait "$pid"
    pid=
}

modes=$(xrandr | grep -c '^ \+[0-9]\+x[0-9]\+')
current=$(xrandr | sed -n 's/^ \+\([0-9]*x[0-9]*\) .*\*.*/\1/p')
if [ "$modes" -ne 1 ] || [ "$current" != 1920x1080 ]; then
    echo "FAIL: the screen should offer one mode, 1920x1080; xrandr says:"
    xrandr
    exit 1
fi

# The picture's place on the screen: 4:3 at the screen's full height.
left=240 width=1440 right=1680

shot="$work/screen.png"
grab() {
    grab_screen 1920x1080 "$shot"
}

# Bytes of the region (ffmpeg crop W:H:X:Y) that are not zero.
lit_bytes() {
    ffmpeg -loglevel error -i "$shot" -vf "crop=$1" -f rawvideo -pix_fmt rgb24 - |
        tr -d '\0' | wc -c
}

# The bars stay black in every grab, and the picture reaches both of its edges (1440 wide, in
# the middle) in one of them: a frame may be dark at an edge for a moment.
check_place() {
    local grabs bars edges
    for grabs in $(seq 10); do
        [ "$grabs" -gt 1 ] && grab
        bars=$(($(lit_bytes "$left:1080:0:0") + $(lit_bytes "$((1920 - right)):1080:$right:0")))
        if [ "$bars" -ne 0 ]; then
            echo "$bars bytes of the bars beside the picture are not black"
            return 1
        fi
        edges="$(lit_bytes "4:1080:$left:0") $(lit_bytes "4:1080:$((right - 4)):0")"
        [[ "$edges" != 0\ * && "$edges" != *\ 0 ]] && return 0
        sleep 0.5
    done
    echo "the picture does not fill $width x 1080 (lit bytes at its edges: $edges)"
    return 1
}

# The dialog's list, from its default 800 x 600.
sizes=("640 x 480:Up" "800 x 600:" "1024 x 768:Down" "1280 x 960:Down Down")
for ((i = 0; i < ${#sizes[@]}; ++i)); do
    entry=${sizes[i]}
    size=${entry%%:*}
    read -ra moves <<<"${entry#*:}"
    timeout -k 5 240 "$program" 2>"$work/stderr" &
    pid=$!
    dialog=$(wait_window '^Config$' 60 "$pid") || { fail "$size: no dialog"; continue; }
    # Tab goes Go!, Cancel, the list.
    xdotool windowfocus --sync "$dialog" key Tab Tab Tab "${moves[@]}" Return
    if ! window=$(wait_window '^Ostrel$' 150 "$pid"); then
        process_state "$pid"
        fail "$size: no presentation window ($state)"
        continue
    fi
    shown=$SECONDS
    got=$(grep '^settings:' "$work/stderr")
    expected="settings: $size, 32 bits, fullscreen 1, music 1"
    [ "$got" = "$expected" ] || { fail "expected '$expected', got '$got'"; continue; }

    # At 5 s, or later on a machine too busy to have finished loading.
    wait_s=$((5 - (SECONDS - shown)))
    [ "$wait_s" -gt 0 ] && sleep "$wait_s"
    wait_presentation_frame 1920x1080 "$shot" "$((width / 4)):1080:$left:0" \
        $((60 - (SECONDS - shown))) "$pid"
    got_frame=$?
    [ -n "$keep" ] && cp "$shot" "$keep-${size// /}.png"
    [ "$got_frame" -eq 0 ] || { fail "$size: no frame of the presentation on the screen"; continue; }
    why=$(check_place) || { fail "$size: $why"; continue; }

    escape_ends "$window" "$pid" || { fail "$size: Escape did not end it cleanly"; continue; }
    pid=
    if grep -Ev '^(settings|dim flashes):' "$work/stderr" | grep -q .; then
        fail "$size: unexpected report"
        continue
    fi
    echo "ok: $size full screen on 1920x1080: $levels grey levels in the picture, bars black"
done
[ "$failures" -eq 0 ] || { echo "$failures failed"; exit 1; }
