#!/usr/bin/env bash
# Fresh machine to test run: set up, build everything the tests run (the three builds, the
# fuzzers, the release files), then run the tests headless (the browser's in headless Chromium,
# the Windows build's under Wine), then the unit tests and the tools' tests once more under
# AddressSanitizer, LeakSanitizer and UBSan. Every stage runs even when one before it failed;
# a summary at the end says which failed, and the exit code is non-zero if any did.
# usage: test.sh [all|linux|windows|web] [CTEST_ARGS...]
#   all (the default, what CI runs): the three builds and every test.
#   linux, windows, web: that build and its tests only (linux leaves out the package tests,
#   which pack all three), for quick runs while working on one of them.
set -uo pipefail
cd "$(dirname "$0")/.."
platform=all
case "${1:-}" in
all | linux | windows | web)
    platform="$1"
    shift
    ;;
esac

failed=()
timings=()
# Runs one stage (a name, then its command), timing it and noting a failure without stopping.
stage() {
    local name=$1 start=$SECONDS code
    shift
    echo "=== stage: $name"
    "$@"
    code=$?
    timings+=("$(printf '%-22s %5d s  %s' "$name" $((SECONDS - start)) \
        "$([ "$code" -eq 0 ] && echo passed || echo "FAILED (exit $code)")")")
    [ "$code" -eq 0 ] || failed+=("$name")
    return 0
}

summary() {
    echo "=== summary"
    printf '%s\n' "${timings[@]}"
    if [ ${#failed[@]} -gt 0 ]; then
        echo "FAILED stages: ${failed[*]}"
        exit 1
    fi
    echo "every stage passed"
}

# Without the tools and the Linux build nothing else can run: these two stop the run.
bash scripts/setup.sh || exit 1
stage "build linux" bash scripts/build.sh
[ ${#failed[@]} -eq 0 ] || summary

ctest_in() {
    (cd "$1" && shift && ctest --output-on-failure -j2 "$@")
}

# Every program the sanitizer stage runs stops at its first report, leaks included; a leak of
# a system library's own is suppressed by name in tests/sanitizer/lsan.supp, with its reason.
# A report aborts (exit 134), so that a script expecting a refusal (exit 1) cannot take it for one.
sanitizer_env() {
    export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:abort_on_error=1:disable_coredump=1
    export LSAN_OPTIONS=suppressions=$PWD/tests/sanitizer/lsan.supp:print_suppressions=0
    export UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1
}

sanitizer_build() {
    # The tests read the data/ the first build made; the sanitizer build does not make its own.
    cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTREL_SANITIZE=ON \
        -DOSTREL_FUZZERS=OFF -DOSTREL_TEST_DATA_FOLDER="$PWD/build" >/dev/null &&
        cmake --build build-asan -j"$(nproc)" --target ostrel_tests zrk ostrel-capture
}

# The sanitizer build beside the Windows and web builds, at low priority: those spend much of
# their time on one core (configure scripts, downloads, links), and the other would stand idle.
# It must be done before the tests start, whose timed ones need the machine to themselves.
background_sanitizer_build() {
    mkdir -p build-asan
    nice -n 10 bash -c "$(declare -f sanitizer_build); sanitizer_build" >build-asan/build.log 2>&1 &
    sanitizer_build_pid=$!
}

await_sanitizer_build() {
    wait "$sanitizer_build_pid"
    local code=$?
    cat build-asan/build.log
    return $code
}

sanitizer_tests() {
    local status=0 timed="SoundTest.*:SoundPulseTest.*:*/SilentPlaybackTest.*"
    (
        sanitizer_env
        cd build-asan || exit 1
        # The untimed tests in two shards beside each other, one per core; the sound tests,
        # which compare the clock with real time, alone afterwards.
        GTEST_TOTAL_SHARDS=2 GTEST_SHARD_INDEX=0 ./tests/ostrel_tests --gtest_brief=1 \
            --gtest_filter="-$timed" >shard0.log 2>&1 &
        first=$!
        GTEST_TOTAL_SHARDS=2 GTEST_SHARD_INDEX=1 ./tests/ostrel_tests --gtest_brief=1 \
            --gtest_filter="-$timed" >shard1.log 2>&1
        second=$?
        wait "$first"
        first=$?
        cat shard0.log shard1.log
        ./tests/ostrel_tests --gtest_brief=1 --gtest_filter="$timed"
        timed_status=$?
        [ "$first" -eq 0 ] && [ "$second" -eq 0 ] && [ "$timed_status" -eq 0 ]
    ) || status=1
    # The tools' own tests with the tools built with the sanitizers, on the main build's data/.
    (sanitizer_env && bash tests/zrk/run_zrk_tool.sh build-asan/tools/zrk) || status=1
    (sanitizer_env &&
        bash tests/capture/capture_test.sh "$PWD/build-asan/ostrel-capture" "$PWD/build") ||
        status=1
    return $status
}

# The sanitizers' tests, when their build passed (its failure is reported already).
sanitizer_stage() {
    case " ${failed[*]} " in
    *" sanitizer build "*) ;;
    *) stage "sanitizers" sanitizer_tests ;;
    esac
}

case "$platform" in
linux)
    stage "tests linux" ctest_in build -LE "web|wine|package" "$@"
    stage "sanitizer build" sanitizer_build
    sanitizer_stage
    ;;
windows)
    stage "build windows" bash scripts/build-windows.sh
    stage "tests windows" ctest_in build-win "$@"
    ;;
web)
    stage "build web" bash scripts/build-web.sh
    stage "tests web (linux)" ctest_in build -L web "$@"
    stage "tests web (layers)" ctest_in build-web "$@"
    ;;
all)
    # Everything that compiles or packs comes before the tests, so that no test compiles.
    background_sanitizer_build
    stage "build windows" bash scripts/build-windows.sh
    stage "build web" bash scripts/build-web.sh
    stage "packages" bash scripts/package.sh --build build --out build/package-test
    stage "sanitizer build" await_sanitizer_build
    stage "tests linux" ctest_in build "$@"
    stage "tests windows" ctest_in build-win "$@"
    stage "tests web (layers)" ctest_in build-web "$@"
    sanitizer_stage
    ;;
esac
summary
