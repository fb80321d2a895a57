#!/usr/bin/env bash
# Installs the Debian 12 packages the project needs; only the missing ones.
set -euo pipefail

PACKAGES=(
    build-essential cmake ninja-build pkg-config clang-format
    clang libclang-rt-14-dev
    libsdl2-dev libmpg123-dev libgtk-3-dev libpng-dev libmp3lame-dev
    mesa-common-dev libgl1-mesa-dri libglu1-mesa-dev libegl1
    libgtest-dev libgmock-dev libbenchmark-dev
    libfreetype-dev fonts-dejavu-core
    xvfb xauth xdotool x11-utils ffmpeg openbox
    lintian zip unzip
)

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi
echo "setup: installing ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
