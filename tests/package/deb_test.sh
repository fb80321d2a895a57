#!/usr/bin/env bash
# The Debian package as a user meets it: lintian finds no error; `apt-get install` puts it in
# place; `ostrel` typed in an unrelated folder and the desktop entry's command both play it;
# `ostrel-capture` renders three seconds of video there; `apt-get remove` leaves none of its
# files behind. Needs root (it installs the package): skipped (77) otherwise, and when an ostrel
# this test did not install is there, which it leaves alone.
# usage: deb_test.sh DEB
set -euo pipefail
deb=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
apt=(apt-get -y -q -o DPkg::Lock::Timeout=300)
export DEBIAN_FRONTEND=noninteractive
[ "$(id -u)" -eq 0 ] || { echo "SKIP: installing the package needs root"; exit 77; }
# Set while the package this test installed is in place.
mark=/var/tmp/ostrel-deb-test.installed

installed() {
    dpkg-query -W -f='${Status}' ostrel 2>/dev/null | grep -q "install ok installed"
}

echo "== lintian"
lintian --fail-on error "$deb" || {
    echo "FAIL: lintian reports errors"
    exit 1
}

# A run of this test that stopped half-way may have left the package installed; anyone else's
# stays.
if installed; then
    [ -e "$mark" ] || { echo "SKIP: an ostrel installed before this test is in place"; exit 77; }
    "${apt[@]}" remove ostrel >/dev/null
fi
rm -f "$mark"

echo "== apt-get install"
touch "$mark"
"${apt[@]}" install "$deb" >/dev/null
installed || { echo "FAIL: not installed"; exit 1; }
files=$(dpkg -L ostrel)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== ostrel from an unrelated folder"
[ "$(command -v ostrel)" = /usr/bin/ostrel ] || { echo "FAIL: ostrel is not /usr/bin/ostrel"; exit 1; }
bash "$here/play_release.sh" --frames-of /usr/bin/ostrel-capture "$work" ostrel

echo "== the desktop entry"
entry=/usr/share/applications/ostrel.desktop
exec_line=$(sed -n 's/^Exec=//p' "$entry")
path_line=$(sed -n 's/^Path=//p' "$entry")
[ -d "$path_line" ] || { echo "FAIL: the entry's Path '$path_line' is no folder"; exit 1; }
# Exec holds one command without field codes; a launcher runs it in Path.
bash "$here/play_release.sh" "$path_line" $exec_line

echo "== ostrel-capture: three seconds of video, written where it is run"
[ "$(command -v ostrel-capture)" = /usr/bin/ostrel-capture ] ||
    { echo "FAIL: ostrel-capture is not /usr/bin/ostrel-capture"; exit 1; }
[ -e /usr/share/man/man1/ostrel-capture.1.gz ] || { echo "FAIL: no manual page"; exit 1; }
(cd "$work" && ostrel-capture --size 320x240 --from 60000 --until 63000 --video three.mp4 \
    2>capture.log) || { cat "$work/capture.log"; echo "FAIL: ostrel-capture failed"; exit 1; }
# 60.000 s to 63.000 s at 60 fps: frames 3600 to 3780, and their sound.
streams=$(ffprobe -v error -count_packets -show_entries stream=codec_name,width,nb_read_packets \
    -of csv=p=0 "$work/three.mp4")
[[ $streams == $'h264,320,181\naac,'* ]] || { echo "FAIL: the video holds '$streams'"; exit 1; }

echo "== apt-get remove"
"${apt[@]}" remove ostrel >/dev/null
rm -f "$mark"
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
