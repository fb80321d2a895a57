#!/usr/bin/env bash
# Installs what the Windows cross build and its Wine tests need (only the missing packages) and
# enables source package lists, derived from this machine's own apt sources, for apt-get source.
set -euo pipefail

PACKAGES=(
    g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 dpkg-dev
    libgtest-dev
    wine wine64 fonts-wine
    libgl1 libxrandr2 libxrender1 libxcursor1 libxi6 libxinerama1 libxcomposite1 libxfixes3
    libxxf86vm1
)
SRC_LIST=/etc/apt/sources.list.d/ostrel-deb-src.sources
SRC_ONELINE=/etc/apt/sources.list.d/ostrel-deb-src.list

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi

# Every deb822 stanza of type deb becomes the same stanza of type deb-src.
derive_deb822() {
    awk '
        BEGIN { RS = ""; ORS = "\n\n" }
        {
            n = split($0, lines, "\n"); out = ""; isdeb = 0
            for (i = 1; i <= n; i++) {
                line = lines[i]
                if (line ~ /^Types:/) {
                    isdeb = (line ~ /[ \t]deb([ \t]|$)/ && line !~ /deb-src/)
                    line = "Types: deb-src"
                }
                out = out line "\n"
            }
            if (isdeb && $0 !~ /\nEnabled:[ \t]*no/) printf "%s\n", out
        }' "$@"
}

# One-line sources: each "deb" line becomes a "deb-src" line.
derive_oneline() {
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$@"
}

have_deb_src() {
    grep -rqsE '^[[:space:]]*(deb-src[[:space:]]|Types:.*deb-src)' \
        /etc/apt/sources.list /etc/apt/sources.list.d/
}

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

update=0
if ! have_deb_src; then
    shopt -s nullglob
    deb822=(/etc/apt/sources.list.d/*.sources)
    oneline=(/etc/apt/sources.list /etc/apt/sources.list.d/*.list)
    shopt -u nullglob
    existing=()
    for f in "${oneline[@]}"; do [ -f "$f" ] && existing+=("$f"); done
    if [ ${#deb822[@]} -gt 0 ]; then
        derive_deb822 "${deb822[@]}" | $SUDO tee "$SRC_LIST" >/dev/null
    fi
    if [ ${#existing[@]} -gt 0 ]; then
        derive_oneline "${existing[@]}" | $SUDO tee "$SRC_ONELINE" >/dev/null
    fi
    echo "setup-windows: enabled source package lists"
    update=1
fi

if [ ${#missing[@]} -gt 0 ] || [ "$update" -eq 1 ]; then
    $SUDO apt-get update -qq
fi
if [ ${#missing[@]} -gt 0 ]; then
    echo "setup-windows: installing ${missing[*]}"
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
