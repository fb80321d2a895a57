#!/usr/bin/env bash
# Fresh machine to test run: set up, build, run the tests headless (the browser's in headless
# Chromium, the Windows build's under Wine), then the unit and integration tests once more under
# AddressSanitizer, LeakSanitizer and UBSan.
# usage: test.sh [all|linux|windows|web] [CTEST_ARGS...]
#   all (the default, what CI runs): the three builds and every test.
#   linux, windows, web: that build and its tests only (linux leaves out the package tests,
#   which pack all three), for quick runs while working on one of them.
set -euo pipefail
cd "$(dirname "$0")/.."
platform=all
case "${1:-}" in
all | linux | windows | web)
    platform="$1"
    shift
    ;;
esac

bash scripts/setup.sh
# Every build needs the Linux one: it makes data/ and the decoder the others compare with.
bash scripts/build.sh

linux_tests() {
    (cd build && ctest --output-on-failure -j2 "$@")
}

sanitizer_tests() {
    # The tests read the data/ the first build made; the sanitizer build does not make its own.
    cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTREL_SANITIZE=ON \
        -DOSTREL_TEST_DATA_FOLDER="$PWD/build" >/dev/null
    cmake --build build-asan -j"$(nproc)" --target ostrel_tests
    (cd build-asan && OSTREL_QUIET_BOXES=1 SDL_AUDIODRIVER=dummy \
        ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
        ./tests/ostrel_tests --gtest_brief=1)
}

case "$platform" in
linux)
    linux_tests -LE "web|package" "$@"
    sanitizer_tests
    ;;
windows)
    bash scripts/build-windows.sh
    (cd build-win && ctest --output-on-failure -j2 "$@")
    ;;
web)
    bash scripts/build-web.sh
    linux_tests -L web "$@"
    (cd build-web && ctest --output-on-failure "$@")
    ;;
all)
    # The Windows and browser builds before the tests: the package tests pack them.
    bash scripts/build-windows.sh
    bash scripts/build-web.sh
    linux_tests "$@"
    (cd build-win && ctest --output-on-failure -j2 "$@")
    (cd build-web && ctest --output-on-failure "$@")
    sanitizer_tests
    ;;
esac
