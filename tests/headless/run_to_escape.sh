#!/usr/bin/env bash
# The program under Xvfb with its data: the dialog confirmed with Enter, the loading screen, a
# few seconds of the presentation, then Escape ends it with exit code 0. The window's class is
# the one the desktop entry names.
set -u
program=$1
folder=$2  # holds data/
. "$(dirname "$0")/xvfb.sh"
start_quiet_run 800x600x24 || exit 1
cd "$folder"
timeout -k 5 120 "$program" &
pid=$!
confirm_dialog "$pid" 20 || { echo "no dialog"; exit 1; }
window=$(wait_window '^Ostrel$' 60 "$pid") || { echo "no presentation window"; exit 1; }
# Desktops group the running show with its desktop entry by the window's class.
entry_class=$(sed -n 's/^StartupWMClass=//p' "$(dirname "$0")/../../resources/ostrel.desktop.in")
window_class=$(xprop -id "$window" WM_CLASS)
if [ -z "$entry_class" ] || ! grep -qF "\"$entry_class\"" <<<"$window_class"; then
    echo "window class ($window_class) does not match StartupWMClass '$entry_class'"
    kill "$pid"
    exit 1
fi
sleep 6
escape_ends "$window" "$pid" || exit 1
