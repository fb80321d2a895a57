#!/usr/bin/env bash
# What ostrel.exe is as a file: a GUI-subsystem program that imports only Windows system DLLs
# and the DLLs beside it (the compiler's runtime is linked in), carrying dialog 108 as the
# template describes it, icon group 1 (one 48 x 48 image, 256 colours) and version information.
# usage: exe_check.sh BUILD_WIN_FOLDER DIALOG_TEMPLATE VERSION
set -u
build=$1
template=$2
version=$3
objdump=x86_64-w64-mingw32-objdump
windres=x86_64-w64-mingw32-windres
system_dlls=/usr/lib/x86_64-linux-gnu/wine/x86_64-windows
status=0
fail() {
    echo "FAIL: $*"
    status=1
}

# Every import of each binary that ships is a system DLL or one of the DLLs beside it.
for binary in "$build"/ostrel.exe "$build"/*.dll; do
    while read -r dll; do
        lower=${dll,,}
        case $lower in
        libgcc* | libstdc++* | libwinpthread*) fail "$(basename "$binary") imports $dll" ;;
        esac
        if ! ls "$build" | grep -qix "$dll" && ! ls "$system_dlls" | grep -qix "$dll"; then
            fail "$(basename "$binary") imports $dll, neither beside it nor a system DLL"
        fi
    done < <($objdump -p "$binary" | sed -n 's/^\s*DLL Name: //p')
done
imports=$($objdump -p "$build/ostrel.exe" | sed -n 's/^\s*DLL Name: //p' | tr '\n' ' ')
echo "ostrel.exe imports: $imports"

$objdump -p "$build/ostrel.exe" | grep -q "^Subsystem.*(Windows GUI)" ||
    fail "ostrel.exe is not a GUI-subsystem program"

resources=$($windres -i "$build/ostrel.exe" -O rc | grep -v '^  0x')
dialog=$(sed -n '/^108 DIALOG/,/^END/p' <<<"$resources")
[ -n "$dialog" ] || fail "no dialog resource 108"
grep -B2 '^108 DIALOG' <<<"$resources" | grep -q '^LANGUAGE 7, 1$' ||
    fail "dialog 108 is not in the German resource language"
header=$(sed -n 's/^DIALOG \([0-9]*\) \([-0-9]*\) \([-0-9]*\) \([0-9]*\) \([0-9]*\)$/\1 DIALOG \2, \3, \4, \5/p' "$template")
grep -qx "$header" <<<"$dialog" || fail "dialog header differs from the template's: $header"
grep -qx 'STYLE 0x90c800c0' <<<"$dialog" || fail "dialog style is not 90C800C0"
caption=$(sed -n 's/^CAPTION //p' "$template")
grep -qx "CAPTION $caption" <<<"$dialog" || fail "caption is not $caption"
grep -qx 'FONT 8, "MS Sans Serif"' <<<"$dialog" || fail 'font is not 8 point "MS Sans Serif"'
# The controls in template order, with text, id, position and size.
expected=$(sed -n 's/^[A-Z]* \("[^"]*"\) \(-\?[0-9]*\) \([0-9]*\) \([0-9]*\) \([0-9]*\) \([0-9]*\).*/\1 \2 \3 \4 \5 \6/p' \
    "$template" | sed 's/ -1 / 65535 /')
actual=$(sed -n 's/^  CONTROL \("[^"]*"\), \([0-9]*\), "[A-Z]*", 0x[0-9a-f]*, \([0-9]*\), \([0-9]*\), \([0-9]*\), \([0-9]*\)$/\1 \2 \3 \4 \5 \6/p' <<<"$dialog")
[ "$expected" = "$actual" ] || fail "controls differ from the template:
$actual
expected:
$expected"
[ "$(grep -c '^  CONTROL' <<<"$dialog")" -eq 10 ] || fail "dialog 108 does not hold 10 controls"

group=$(sed -n '/^1 14 \/\* RT_GROUP_ICON/,/^END/p' <<<"$resources")
grep -q 'Has 1 elements' <<<"$group" || fail "icon group 1 does not hold one image"
grep -q '"\\060\\060\\000\\000", 1, 8,' <<<"$group" || fail "the icon is not 48 x 48 with 256 colours"
grep -q "VALUE \"ProductVersion\", \"$version\"" <<<"$resources" ||
    fail "no version information $version"

[ $status -eq 0 ] && echo "ostrel.exe: GUI program, imports, dialog 108, icon group 1, version $version"
exit $status
