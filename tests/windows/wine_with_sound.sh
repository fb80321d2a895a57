#!/usr/bin/env bash
# Runs a Windows program under 64-bit Wine as scripts/wine-run.sh does, but playing through the
# audio engine (WASAPI, OSTREL_AUDIO=wasapi) to Wine's PulseAudio driver instead of SDL's dummy
# device. The prefix ($WINEPREFIX) is made by scripts/wine-run.sh beforehand.
# usage: wine_with_sound.sh PROGRAM [ARGUMENTS...]
exec env -u SDL_AUDIODRIVER OSTREL_AUDIO=wasapi WINEDEBUG="${WINEDEBUG:--all}" \
    WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}" /usr/lib/wine/wine64 "$@"
