#!/usr/bin/env bash
# The Debian package as a user meets it: lintian finds no error; `apt-get install` puts it in
# place; `ostrel` typed in an unrelated folder and the desktop entry's command both play it;
# `apt-get remove` leaves none of its files behind. Needs root (it installs the package).
# usage: deb_test.sh DEB
set -euo pipefail
deb=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
apt=(apt-get -y -q -o DPkg::Lock::Timeout=300)
export DEBIAN_FRONTEND=noninteractive
[ "$(id -u)" -eq 0 ] || { echo "FAIL: installing the package needs root"; exit 1; }

installed() {
    dpkg-query -W -f='${Status}' ostrel 2>/dev/null | grep -q "install ok installed"
}

echo "== lintian"
lintian --fail-on error "$deb" || {
    echo "FAIL: lintian reports errors"
    exit 1
}

# A run that stopped half-way may have left the package installed.
if installed; then
    "${apt[@]}" remove ostrel >/dev/null
fi

echo "== apt-get install"
"${apt[@]}" install "$deb" >/dev/null
installed || { echo "FAIL: not installed"; exit 1; }
files=$(dpkg -L ostrel)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== ostrel from an unrelated folder"
[ "$(command -v ostrel)" = /usr/bin/ostrel ] || { echo "FAIL: ostrel is not /usr/bin/ostrel"; exit 1; }
bash "$here/play_release.sh" "$work" ostrel

echo "== the desktop entry"
entry=/usr/share/applications/ostrel.desktop
exec_line=$(sed -n 's/^Exec=//p' "$entry")
path_line=$(sed -n 's/^Path=//p' "$entry")
[ -d "$path_line" ] || { echo "FAIL: the entry's Path '$path_line' is no folder"; exit 1; }
# Exec holds one command without field codes; a launcher runs it in Path.
bash "$here/play_release.sh" "$path_line" $exec_line

echo "== apt-get remove"
"${apt[@]}" remove ostrel >/dev/null
installed && { echo "FAIL: still installed"; exit 1; }
left=0
while IFS= read -r f; do
    # Folders the package shares with others (/usr/bin, the icon theme) stay.
    if [ -e "$f" ] && { [ ! -d "$f" ] || [[ $f == *ostrel* ]]; }; then
        echo "FAIL: left behind: $f"
        left=1
    fi
done <<<"$files"
[ "$left" -eq 0 ] || exit 1
echo "deb ok"
