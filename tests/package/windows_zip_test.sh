#!/usr/bin/env bash
# The Windows archive as a user meets it: unpacked into an empty folder it holds one folder with
# ostrel.exe, its DLLs, data\, the licences and a README.txt with Windows line endings; started
# from there under Wine in a fresh prefix, with nothing else on the path, it plays. That proves
# the archive holds every DLL the program needs.
# usage: windows_zip_test.sh ARCHIVE.zip
set -euo pipefail
archive=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
name=$(basename "$archive" .zip)
work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset WINEPATH WINEDLLPATH
finish() {
    wineserver -k 2>/dev/null || true
    rm -rf "$work"
}
trap finish EXIT

top=$(unzip -Z1 "$archive" | cut -d/ -f1 | sort -u)
[ "$top" = "$name" ] || { echo "FAIL: top-level entries '$top', expected one folder $name"; exit 1; }

mkdir "$work/unpacked"
cd "$work/unpacked"
unzip -q "$archive"
for f in ostrel.exe SDL2.dll data/loading.zrk data/velmorath.mp3 LICENSE LICENSE-SDL2.txt \
    COPYING-mpg123.txt README.txt; do
    [ -e "$name/$f" ] || { echo "FAIL: no $f"; exit 1; }
done
ls "$name"/*mpg123*.dll >/dev/null 2>&1 || { echo "FAIL: no mpg123 DLL"; exit 1; }
lines=$(wc -l <"$name/README.txt")
crlf=$(grep -c $'\r$' "$name/README.txt" || true)
[ "$lines" -eq "$crlf" ] || { echo "FAIL: README.txt has $crlf of $lines lines ending CR LF"; exit 1; }

# A fresh prefix holds only Wine's own system DLLs. Made without a display, its processes must
# be gone before the program starts, or its windows would find no display driver.
DISPLAY= wineboot -i >/dev/null 2>&1
wineserver -w
bash "$here/play_release.sh" "$work/unpacked/$name" wine ostrel.exe
echo "windows archive ok"
