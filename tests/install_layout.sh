#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks what a desktop needs: the program, the
# command that starts it in the data's folder, its 48 x 48 icon in the hicolor theme and a
# desktop entry that names them.
# usage: install_layout.sh BUILD_DIR
set -euo pipefail

build=$(realpath "$1")
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

[ -x "$prefix/libexec/ostrel/ostrel" ] || fail "no libexec/ostrel/ostrel"
[ -f "$prefix/share/ostrel/data/loading.zrk" ] || fail "no data in share/ostrel/data"
launcher="$prefix/bin/ostrel"
if [ -x "$launcher" ]; then
    for line in "cd '$prefix/share/ostrel' || exit 1" "exec '$prefix/libexec/ostrel/ostrel' \"\$@\""; do
        grep -qxF "$line" "$launcher" || fail "bin/ostrel lacks '$line'"
    done
else
    fail "no bin/ostrel"
fi

icon="$prefix/share/icons/hicolor/48x48/apps/ostrel.png"
if [ -f "$icon" ]; then
    # PNG header: width and height (4 bytes each) from byte 16, then bit depth and colour type.
    header=$(od -An -tu1 -j16 -N10 "$icon" | tr -s ' ' | sed 's/^ //')
    [ "$header" = "0 0 0 48 0 0 0 48 8 3" ] || fail "icon is not 48 x 48 with a palette: $header"
else
    fail "no icon at $icon"
fi

entry="$prefix/share/applications/ostrel.desktop"
if [ -f "$entry" ]; then
    for line in "[Desktop Entry]" "Type=Application" "Name=Ostrel" "Icon=ostrel" \
        "Exec=$prefix/bin/ostrel" "Path=$prefix/share/ostrel" "StartupWMClass=Morvix"; do
        grep -qxF "$line" "$entry" || fail "desktop entry lacks '$line'"
    done
else
    fail "no desktop entry at $entry"
fi

if [ "$failures" -ne 0 ]; then
    exit 1
fi
echo "install layout ok"
