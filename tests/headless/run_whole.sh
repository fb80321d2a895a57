#!/usr/bin/env bash
# The whole presentation under Xvfb, audible on SDL's dummy audio device: it ends by itself
# at 306.1 s with exit code 0.
set -u
program=$1
folder=$2  # holds data/
. "$(dirname "$0")/xvfb.sh"
start_quiet_run 800x600x24 || exit 1
cd "$folder"
started=$SECONDS
timeout -k 5 480 "$program" &
pid=$!
confirm_dialog "$pid" 20 || { echo "no dialog"; exit 1; }
wait "$pid"
code=$?
echo "ran $((SECONDS - started)) s"
if [ "$code" -ne 0 ]; then
    echo "expected exit code 0 at the end, got $code"
    exit 1
fi
if [ $((SECONDS - started)) -lt 306 ]; then
    echo "ended before the presentation's end"
    exit 1
fi
