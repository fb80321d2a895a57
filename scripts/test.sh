#!/usr/bin/env bash
# Fresh machine to full test run: set up, build (Linux, Windows, browser), run every test
# headless (the browser's in headless Chromium), the Windows build's tests under Wine, then the
# unit and integration tests once more under AddressSanitizer, LeakSanitizer and UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
# The Windows build, cross-compiled, before the tests: the package tests pack it.
bash scripts/build-windows.sh
# The browser build: the web tests serve its site.
bash scripts/build-web.sh
(cd build && ctest --output-on-failure -j2 "$@")
# The Windows build's tests under Wine and Xvfb.
(cd build-win && ctest --output-on-failure -j2 "$@")

# The tests read the data/ the first build made; the sanitizer build does not make its own.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTREL_SANITIZE=ON \
    -DOSTREL_TEST_DATA_FOLDER="$PWD/build" >/dev/null
cmake --build build-asan -j"$(nproc)" --target ostrel_tests
cd build-asan
OSTREL_QUIET_BOXES=1 SDL_AUDIODRIVER=dummy \
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    ./tests/ostrel_tests --gtest_brief=1
