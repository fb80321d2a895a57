#!/usr/bin/env bash
# Runs a browser test in Debian's firefox-esr (OSTREL_BROWSER=firefox). Firefox's headless mode
# has no WebGL here, so it gets a window on a private Xvfb display, where it draws with Mesa; and
# without a sound server its AudioContext fails, so it gets a private PulseAudio server too.
# usage: firefox.sh TEST.js ARGUMENTS...
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../headless/xvfb.sh"
source "$here/../headless/sound_server.sh"

work=$(mktemp -d)
finish() {
    stop_sound_server
    stop_xvfb
    rm -rf "$work"
}
start_xvfb 1280x1024x24
trap finish EXIT
start_sound_server "$work"
# GIO's dconf settings back end can crash Firefox as it starts (SIGSEGV in libdconfsettings,
# seen under load); the tests need no desktop settings. A crash must end the browser, not leave
# the crash reporter's window waiting on this display with the test's output open.
export GSETTINGS_BACKEND=memory MOZ_CRASHREPORTER_DISABLE=1
OSTREL_BROWSER=firefox node "$@"
