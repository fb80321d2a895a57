#!/usr/bin/env bash
# The program under Xvfb with its data: the dialog confirmed with Enter, the loading screen, a
# few seconds of the presentation, then Escape ends it with exit code 0.
set -u
program=$1
folder=$2  # holds data/
. "$(dirname "$0")/xvfb.sh"
start_xvfb 800x600x24 || exit 1
cd "$folder"
export OSTREL_QUIET_BOXES=1 SDL_AUDIODRIVER=dummy
timeout -k 5 120 "$program" &
pid=$!
confirm_dialog "$pid" 20 || { echo "no dialog"; exit 1; }
window=$(wait_window '^Ostrel$' 60 "$pid") || { echo "no presentation window"; exit 1; }
sleep 6
xdotool windowfocus --sync "$window" key Escape
wait "$pid"
code=$?
if [ "$code" -ne 0 ]; then
    echo "expected exit code 0 after Escape, got $code"
    exit 1
fi
