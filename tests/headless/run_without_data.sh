#!/usr/bin/env bash
# The program under Xvfb in a folder without data/: it opens its window and stops at the first
# image with run-time error 2.
set -u
program=$1
. "$(dirname "$0")/xvfb.sh"
start_quiet_run 800x600x24 || exit 1
work=$(mktemp -d)
trap 'rm -rf "$work"; stop_xvfb' EXIT
cd "$work"
timeout 60 "$program" 2>stderr.txt &
pid=$!
confirm_dialog "$pid" 30 || true
wait "$pid"
code=$?
report=$(cat stderr.txt)
echo "$report"
if [ "$code" -ne 2 ]; then
    echo "expected exit code 2, got $code"
    exit 1
fi
if ! grep -q "^Error: Runtime error 2 at 0x[0-9A-F]*$" <<<"$report"; then
    echo "expected the run-time error report of a missing file"
    exit 1
fi
if ! grep -A1 "^Error: Runtime error 2" <<<"$report" | grep -q "^data/[a-z0-9_]*\.zrk: no such file$"; then
    echo "expected the line after the report to name the missing file"
    exit 1
fi
