#!/usr/bin/env bash
# The program under Xvfb, started and its dialog confirmed, where it cannot go on: each case's
# exit code and report on standard error (the report's line, then the line that says more).
set -u
program=$1
. "$(dirname "$0")/xvfb.sh"
start_quiet_run 800x600x24 || exit 1
work=$(mktemp -d)
trap 'rm -rf "$work"; stop_xvfb' EXIT
cd "$work"
data=$(cd "$(dirname "$program")" && pwd)/data

failed=0
# name | exit code | the report (a pattern) | the next line ('-' none) | environment
while IFS='|' read -r name expected report next environment; do
    eval "set -- $environment"
    env "$@" timeout 60 "$program" 2>stderr.txt &
    pid=$!
    confirm_dialog "$pid" 30 || true
    wait "$pid"
    code=$?
    problem=""
    [ "$code" -eq "$expected" ] || problem="exit code $code, not $expected"
    grep -q "^$report\$" stderr.txt || problem="$problem; no line '$report'"
    [ "$next" = - ] || grep -A1 "^$report\$" stderr.txt | tail -1 | grep -q "^$next\$" ||
        problem="$problem; the line after it is not '$next'"
    if [ -n "$problem" ]; then
        cat stderr.txt
        echo "$name: $problem"
        failed=1
    fi
done <<'CASES'
no data/ here: the first picture is missing|2|Error: Runtime error 2 at 0x[0-9A-F]*|data/[a-z0-9_]*\.zrk: no such file|
no output named, neither the sound server nor SDL's driver there|1|FMOD: Error initializing output device|-|-u OSTREL_AUDIO OSTREL_DATA="$data" PULSE_SERVER=unix:"$work/no-server" SDL_AUDIODRIVER=no-such-driver
a start past the show's end|1|Ostrel: OSTREL_START_MS=306100: not a whole number of ms from 0 to 306099|-|OSTREL_AUDIO=none OSTREL_DATA="$data" OSTREL_START_MS=306100
CASES
exit "$failed"
