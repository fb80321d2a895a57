#!/usr/bin/env bash
# Plants one deliberate one-line fault at a time, rebuilds, runs the fast tests that should see
# it, names the tests that failed, and puts the line back. A fault that no test catches is a
# gap in the tests. The faults are never committed: each file is restored from a copy taken
# before the change, and the script refuses to start with uncommitted changes to those files.
# usage: plant-faults.sh [BUILD_DIR (default build-faults)] [NAME...]
#   NAME: only the faults of these names (see the table below).
# Writes a summary to BUILD_DIR/planted-faults.txt. See docs/planted-faults.md.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${1:-build-faults}
shift || true
only=("$@")

# name | file | the line's text (exact, once in the file) | what replaces it | ctest -R of the
# tests beside the unit label that should see it ('-' none)
faults=$(
    cat <<'EOF'
scene-constant|effects/Tube.cpp|    const double x = tubeRadius[i] * 0.7 * ringCos[j] + tubeOffset[i];|    const double x = tubeRadius[i] * 0.75 * ringCos[j] + tubeOffset[i];|^reference\.
overlay-time|timeline/Schedule.cpp|    {99589, 101824, DrawDirtBlotch},|    {99589, 102824, DrawDirtBlotch},|^reference\.
cross-fade|effects/CrossFade.cpp|constexpr double fadeBackStep = 0.01;  // phase 2: image 1 back four times as fast|constexpr double fadeBackStep = 0.0125;|^reference\.
decoder|codec/ZrkSteps.h|            odd[x] = X::PlainDifference(low[x], high[x]);|            odd[x] = X::PlainDifference(high[x], low[x]);|^zrk\.tool$|^reference\.
encoder|codec/ZrkQuantize.cpp|            if (row[x] != 0 && std::fabs(row[x]) <= threshold) {|            if (row[x] != 0 && std::fabs(row[x]) <= 2 * threshold) {|^zrk\.tool$
mp3-length|platform/Mp3Length.cpp|    const int32_t sideInfo = lsf ? (mono ? 9 : 17) : (mono ? 17 : 32);|    const int32_t sideInfo = lsf ? (mono ? 9 : 17) : (mono ? 17 : 31);|-
frame-rule|shell/FrameSteps.h|    return seen < 0 ? 0 : seen / framePacing;|    return seen < 0 ? 0 : (seen + framePacing - 1) / framePacing;|^reference\.
heard-clock|platform/HeardReports.cpp|        heard = std::max(heard, kept.reports[i].heardUs + nowUs - kept.reports[i].atUs);|        heard = std::max(heard, kept.reports[i].heardUs + nowUs - kept.reports[i].atUs + 6000);|-
dialog-defaults|dialog/Settings.cpp|    fullscreen = true;|    fullscreen = false;|^dialog_xvfb$
capture-option|shell/CaptureOptions.cpp|    return static_cast<int32_t>(frame * 1000 / fps);|    return static_cast<int32_t>((frame * 1000 + fps - 1) / fps);|^capture\.tool$|^reference\.frames$
EOF
)

wanted() {
    [ ${#only[@]} -eq 0 ] && return 0
    local n
    for n in "${only[@]}"; do [ "$n" = "$1" ] && return 0; done
    return 1
}

# Every line must be there once before anything is changed.
while IFS='|' read -r name file line _; do
    wanted "$name" || continue
    count=$(grep -cxF -- "$line" "$file")
    [ "$count" -eq 1 ] || { echo "$name: the line is in $file $count times, not once"; exit 1; }
    git diff --quiet -- "$file" || { echo "$name: $file has uncommitted changes"; exit 1; }
done <<<"$faults"

# Each fault rebuilds what includes its file; ccache, where installed, makes the rebuilds that
# put the line back nearly free.
launcher=()
if command -v ccache >/dev/null; then
    export CCACHE_BASEDIR=$root
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
if [ ! -e "$build/build.ninja" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTREL_FUZZERS=OFF \
        "${launcher[@]}" >/dev/null || exit 1
fi
cmake --build "$build" -j2 >/dev/null || { echo "the build without faults fails"; exit 1; }

summary=$root/$build/planted-faults.txt
: >"$summary"
saved=$(mktemp)
restore_file=
restore() {
    if [ -n "$restore_file" ]; then
        cp "$saved" "$restore_file"
        restore_file=
    fi
}
trap 'restore; rm -f "$saved"' EXIT
trap 'exit 130' INT TERM

# The table comes in on descriptor 3: the tests read standard input (ffmpeg does), which is
# /dev/null for them.
while IFS='|' read -r -u 3 name file line replacement extra; do
    wanted "$name" || continue
    cp "$file" "$saved"
    restore_file=$file
    LINE=$line REPLACEMENT=$replacement python3 -c '
import os, sys
path = sys.argv[1]
text = open(path).read().split("\n")
text[text.index(os.environ["LINE"])] = os.environ["REPLACEMENT"]
open(path, "w").write("\n".join(text))' "$file"
    echo "=== $name: $file"
    if ! cmake --build "$build" -j2 >"$root/$build/fault-$name.build.log" 2>&1; then
        verdict="caught by the build (see fault-$name.build.log)"
    else
        log=$root/$build/fault-$name.log
        # The unit tests in one process (the sound suites that time real playback left out),
        # then the script tests named for the fault.
        (cd "$build" && ./tests/ostrel_tests --gtest_brief=1 \
            --gtest_filter="-SoundTest.*:SoundPulseTest.*:*/SilentPlaybackTest.*") >"$log" 2>&1
        caught=$(sed -n 's/^\[  FAILED  \] \([A-Za-z0-9_/.]*\)[ ,].*/\1/p' "$log" | sort -u | head -8 |
            tr '\n' ' ')
        if [ "$extra" != - ]; then
            (cd "$build" && ctest -R "$extra" --timeout 900) >>"$log" 2>&1
            caught+=$(sed -n 's/^ *[0-9]*\/[0-9]* Test *#[0-9]*: \([^ ]*\) \.*\**\(Failed\|Timeout\|Exception\).*/\1/p' "$log" |
                sort -u | tr '\n' ' ')
        fi
        if [ -n "$caught" ]; then
            verdict="caught by: $caught"
        else
            verdict="NOT CAUGHT"
        fi
    fi
    restore
    echo "$name: $verdict" | tee -a "$summary"
done 3<<<"$faults" </dev/null

echo "=== rebuilding without faults"
cmake --build "$build" -j2 >/dev/null
files=$(cut -d'|' -f2 <<<"$faults" | sort -u)
# shellcheck disable=SC2086
git diff --quiet -- $files || { echo "a planted fault is still in place:"; git diff --stat -- $files; exit 1; }
echo "summary in $summary"
! grep -q "NOT CAUGHT" "$summary"
