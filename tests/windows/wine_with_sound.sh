#!/usr/bin/env bash
# Runs a Windows program under 64-bit Wine as scripts/wine-run.sh does, but with its own sound
# output. scripts/wine-run.sh asks SDL for its dummy driver, and a program given SDL_AUDIODRIVER
# takes SDL's output over the audio engine's (WASAPI); without it, the program plays through
# WASAPI to Wine's PulseAudio driver. The prefix ($WINEPREFIX) is made by scripts/wine-run.sh
# beforehand.
# usage: wine_with_sound.sh PROGRAM [ARGUMENTS...]
exec env -u SDL_AUDIODRIVER WINEDEBUG="${WINEDEBUG:--all}" \
    WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}" /usr/lib/wine/wine64 "$@"
