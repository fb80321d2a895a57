# ostrel.exe under Wine for tests/headless/run_heard_clock.sh (sourced by it, --with): a Wine
# prefix of the test's own, made before the recording starts, and the program's own output,
# WASAPI through Wine's PulseAudio driver to the test's sound server.
# The trace arrives as Windows writes standard error, lines ending in CR LF. Its stamps are
# steady_clock's, which MinGW's runtime reads from QueryPerformanceCounter; Wine counts that on
# CLOCK_MONOTONIC_RAW, and the recorder stamps on CLOCK_MONOTONIC. The two run apart: the kernel
# slews CLOCK_MONOTONIC, so they differ by what it has slewed since boot (hundreds of ms after
# minutes, on a machine whose clock is being corrected) and drift by up to 500 ppm. The
# difference is read before and after the run and the stamps moved onto CLOCK_MONOTONIC by it,
# interpolated in between.
windows_tests=$(dirname "$(realpath "${BASH_SOURCE[0]}")")
export WINEPREFIX=$work/prefix

prepare_program() {
    bash "$windows_tests/../../scripts/wine-run.sh" --version >/dev/null
}

# Prints CLOCK_MONOTONIC and CLOCK_MONOTONIC_RAW - CLOCK_MONOTONIC, in µs; the monotonic time is
# that of the middle of the raw clock's reading.
clock_difference() {
    perl -MTime::HiRes=clock_gettime,CLOCK_MONOTONIC,CLOCK_MONOTONIC_RAW -e '
        my $before = clock_gettime(CLOCK_MONOTONIC);
        my $raw = clock_gettime(CLOCK_MONOTONIC_RAW);
        my $after = clock_gettime(CLOCK_MONOTONIC);
        printf "%.0f %.0f\n", ($before + $after) / 2 * 1e6, ($raw - ($before + $after) / 2) * 1e6;'
}

start_program() {
    clock_difference >"$work/clocks"
    (cd "$folder" && exec env OSTREL_TRACE_CLOCK=1 OSTREL_QUIET_BOXES=1 "$@" \
        timeout -k 5 150 bash "$windows_tests/wine_with_sound.sh" "$program") \
        2>"$work/trace.raw" &
    program_pid=$!
}

# Trace lines are moved onto CLOCK_MONOTONIC; any other line stays as it is, for the analyser to
# report.
write_trace() {
    clock_difference >>"$work/clocks"
    tr -d '\r' <"$work/trace.raw" | awk -v clocks="$work/clocks" '
        BEGIN {
            getline line <clocks; split(line, first, " ")
            getline line <clocks; split(line, last, " ")
            from = first[1] + first[2]; to = last[1] + last[2]
        }
        /^[0-9]+ -?[0-9]+$/ {
            difference = first[2] + (last[2] - first[2]) * ($1 - from) / (to - from)
            $1 = sprintf("%.0f", $1 - difference)
        }
        { print }' >"$work/trace"
    awk '{ printf "clocks: monotonic %s µs, raw - monotonic %.3f ms\n", $1, $2 / 1000 }' \
        "$work/clocks"
}

clean_up_program() {
    wineserver -k 2>/dev/null
}
