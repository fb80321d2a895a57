#!/usr/bin/env bash
# Runs a Windows program under 64-bit Wine in the Windows build's own prefix (made on first use),
# quietly and without a sound device.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
export WINEPREFIX="${WINEPREFIX:-$here/build-win/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
export OSTREL_AUDIO="${OSTREL_AUDIO:-sdl}" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
WINE64=/usr/lib/wine/wine64
# Marks a finished prefix: Wine writes system.reg early in wineboot, and a caller that took that
# for done would run beside it and keep its wineserver up, so that the maker's wait for the
# server below lasted as long as the other callers kept starting programs.
ready="$WINEPREFIX/.made"
if [ ! -f "$ready" ]; then
    mkdir -p "$WINEPREFIX"
    # One prefix for parallel callers: the first makes it, the others wait.
    exec 9>"$WINEPREFIX.lock"
    flock 9
    if [ ! -f "$ready" ]; then
        DISPLAY= "$WINE64" wineboot -i >/dev/null 2>&1 || true
        wineserver -w
        touch "$ready"
    fi
    flock -u 9
    exec 9>&-
fi
exec "$WINE64" "$@"
