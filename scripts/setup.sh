#!/usr/bin/env bash
# Installs the Debian 12 packages the project needs; only the missing ones.
# `setup.sh play`: only what building and playing the presentation needs.
# `setup.sh web`: that and Emscripten, for building the browser version.
# `setup.sh package`: that and what scripts/package.sh packs with (and ffmpeg for --video).
# `setup.sh` (or `setup.sh all`): also the test, benchmark, fuzzing and packaging tools.
set -euo pipefail

PLAY_PACKAGES=(
    build-essential cmake ninja-build pkg-config
    libsdl2-dev libmpg123-dev libpulse-dev libgtk-3-dev libpng-dev libmp3lame-dev
    mesa-common-dev libgl1-mesa-dri libglu1-mesa-dev
    libfreetype-dev fonts-dejavu-core
)
DEVELOPMENT_PACKAGES=(
    clang-format clang libclang-rt-dev libegl1
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth xdotool x11-utils x11-apps x11-xserver-utils ffmpeg openbox pulseaudio weston
    slurm-wlm munge
    lintian zip unzip parallel
    chromium firefox-esr
)
# Emscripten finds its JavaScript modules (acorn) offline only from Debian's node-acorn.
WEB_PACKAGES=(emscripten node-acorn)
PACKAGE_PACKAGES=(dpkg-dev file zip ffmpeg)

case "${1:-all}" in
play) PACKAGES=("${PLAY_PACKAGES[@]}") ;;
web) PACKAGES=("${PLAY_PACKAGES[@]}" "${WEB_PACKAGES[@]}") ;;
package) PACKAGES=("${PLAY_PACKAGES[@]}" "${WEB_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}") ;;
all) PACKAGES=("${PLAY_PACKAGES[@]}" "${WEB_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}"
    "${DEVELOPMENT_PACKAGES[@]}") ;;
*)
    echo "usage: $0 [play|web|package|all]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

# The browser tests run under Node.js; any Node.js with npm will do.
if [ "${1:-all}" = all ] && ! command -v npm >/dev/null; then
    missing+=(nodejs npm)
fi

if [ ${#missing[@]} -gt 0 ]; then
    SUDO=""
    if [ "$(id -u)" -ne 0 ]; then
        SUDO="sudo"
    fi
    echo "setup: installing ${missing[*]}"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# puppeteer-core for the browser tests, at the version package-lock.json pins; it drives the
# system's Chromium and Firefox and downloads no browser of its own.
if [ "${1:-all}" = all ]; then
    cd "$(dirname "$0")/../tests/web"
    if [ ! -d node_modules ] || [ package-lock.json -nt node_modules ]; then
        PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund
    fi
fi
