#!/usr/bin/env bash
# The zrk tool end to end: encode generated PGM/PPM pictures, look into and decode the files,
# and fail cleanly (message with the file name on stderr, non-zero status, no crash) on bad input.
set -u
zrk=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Expects success; keeps stdout in out.txt.
ok() { "$zrk" "$@" >out.txt 2>err.txt || fail "zrk $* exited $?: $(cat err.txt)"; }
# Expects a clean failure that names $1 on stderr.
refused() {
    local name=$1
    shift
    "$zrk" "$@" >out.txt 2>err.txt
    local code=$?
    if [ "$code" -eq 0 ] || [ "$code" -ge 128 ]; then
        fail "zrk $* exited $code"
    elif ! grep -q -- "$name" err.txt; then
        fail "zrk $*: stderr does not name $name: $(cat err.txt)"
    fi
}

# A 64 x 32 grey and colour picture with gradients and a bright block.
picture() {
    local magic=$1 channels=$2
    printf '%s\n64 32\n255\n' "$magic"
    awk -v c="$channels" 'BEGIN {
        for (y = 0; y < 32; y++) for (x = 0; x < 64; x++) for (k = 0; k < c; k++) {
            v = int(x * (2 + k) + y * 3 + ((x > 20 && x < 40 && y > 8) ? 60 : 0)) % 256
            printf "%c", v
        }
    }'
}
LC_ALL=C picture P5 1 >grey.pgm
LC_ALL=C picture P6 3 >colour.ppm

ok encode grey.pgm grey.zrk
grep -q "PSNR" out.txt && grep -q "compression ratio" out.txt || fail "encode prints no PSNR/ratio"
ok encode --levels 2 --bits 6 --threshold 1.5 colour.ppm colour.zrk
grep -q "colour" out.txt || fail "colour input did not give a colour file"
ok info colour.zrk
grep -q "bitsPerPixel  24" out.txt || fail "info: $(cat out.txt)"
ok info grey.zrk
grep -q "bitsPerPixel  8" out.txt || fail "info: $(cat out.txt)"
ok decode grey.zrk grey.png
ok decode grey.zrk grey-out.pgm
ok decode colour.zrk colour.png
ok decode colour.zrk colour-out.ppm
ok decode grey.zrk grey-as.ppm
[ "$(head -c 2 grey-out.pgm)" = "P5" ] || fail "decoded PGM has no P5 magic"
[ "$(head -c 2 colour-out.ppm)" = "P6" ] || fail "decoded PPM has no P6 magic"
[ "$(stat -c %s colour-out.ppm)" -eq $((13 + 64 * 32 * 3)) ] || fail "decoded PPM size"
# The decoded pixels are the source's within the codec's loss: PSNR worked out here, not the
# figure the tool prints. Measured: the grey picture comes back exactly (its default settings
# keep every detail of these gradients), the colour one (6 bits, threshold 1.5) at 45.59 dB;
# the codec's arithmetic is exact, so the bound is that less 0.5 dB only for its rounding.
psnr() {
    python3 - "$1" "$2" <<'PY'
import math, sys
def pixels(path):
    data = open(path, "rb").read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace(): at += 1
        end = at
        while not data[end:end + 1].isspace(): end += 1
        fields.append(data[at:end]); at = end
    return fields[:3], data[at + 1:]
(ha, a), (hb, b) = pixels(sys.argv[1]), pixels(sys.argv[2])
if ha != hb or len(a) != len(b): sys.exit("sizes differ: %s, %s" % (ha, hb))
error = sum((x - y) ** 2 for x, y in zip(a, b)) / len(a)
print("inf" if error == 0 else "%.2f" % (10 * math.log10(255 * 255 / error)))
PY
}
at_least() { awk -v p="$1" -v b="$2" 'BEGIN { exit !(p == "inf" || p >= b) }'; }
grey_psnr=$(psnr grey.pgm grey-out.pgm)
[ "$grey_psnr" = inf ] || fail "decoded grey picture is $grey_psnr dB from its source"
colour_psnr=$(psnr colour.ppm colour-out.ppm)
at_least "$colour_psnr" 45.09 ||
    fail "decoded colour picture is $colour_psnr dB from its source"
echo "decoded against source: grey $grey_psnr dB, colour $colour_psnr dB"
ok encode colour.png again.zrk # PNG input
ok encode grey-out.pgm grey-again.zrk

# Bad files and arguments.
refused missing.zrk decode missing.zrk x.png
refused missing.zrk info missing.zrk
head -c 200 colour.zrk >short.zrk
refused short.zrk decode short.zrk x.png
refused short.zrk info short.zrk
{ head -c 7 grey.zrk; printf '\x10'; tail -c +9 grey.zrk; } >sixteen.zrk
refused sixteen.zrk decode sixteen.zrk x.png
{ head -c 8 grey.zrk; printf '\x11'; tail -c +10 grey.zrk; } >levels.zrk
refused levels.zrk decode levels.zrk x.png
head -c 40 /dev/urandom >noise.zrk
refused noise.zrk decode noise.zrk x.png
refused out.jpg decode colour.zrk out.jpg
refused grey.pgm encode --levels 9 grey.pgm x.zrk
refused nothere.pgm encode nothere.pgm x.zrk
refused grey.zrk encode grey.zrk x.zrk
refused usage encode --bits 9 grey.pgm x.zrk
refused usage frobnicate
refused pgm decode colour.zrk out.pgm
refused x.zrk encode grey.pgm /nonexistent/x.zrk

# The output never replaces the input, whatever name it goes by.
cp grey.pgm same.pgm
ln same.pgm linked.zrk
for out in same.pgm ./same.pgm linked.zrk; do
    refused "$out" encode same.pgm "$out"
    cmp -s grey.pgm same.pgm || fail "encode to $out changed its input"
done
cp grey.zrk same.zrk
refused same.zrk decode same.zrk same.zrk

# A picture the decoder would refuse is refused before its pixels are read or anything is
# written, and a failed run leaves no file behind: an existing output stays as it was.
printf 'P5\n8192 8192\n255\n' >huge.pgm
refused huge.pgm encode huge.pgm huge.zrk
grep -q "8192 x 8192" err.txt || fail "huge picture: $(cat err.txt)"
echo "old" >kept.zrk
refused grey.pgm encode --levels 9 grey.pgm kept.zrk
head -c 1000 grey.pgm >cut.pgm
refused cut.pgm encode cut.pgm kept.zrk
[ "$(cat kept.zrk)" = old ] || fail "a failed encode changed its existing output"
[ ! -e huge.zrk ] || fail "a refused encode left huge.zrk"
leftovers=$(ls | grep -E '\.zrk\..{6}\.zrk$' || true)
[ -z "$leftovers" ] || fail "temporary files left behind: $leftovers"

# 16-bit samples are refused (PNG the same way: PictureFilesTest).
{ printf 'P5\n4 4\n65535\n'; head -c 32 /dev/zero; } >deep.pgm
refused deep.pgm encode deep.pgm deep.zrk
grep -q "16-bit" err.txt || fail "16-bit PGM: $(cat err.txt)"

# Not a ZRK file: the magic is shown escaped, never as raw bytes.
{ printf '\x89P\x1b'; tail -c +4 grey.zrk; } >odd.zrk
"$zrk" info odd.zrk >out.txt 2>err.txt
grep -qF 'magic         "\x89P\x1B"' out.txt || fail "info magic: $(grep magic out.txt | od -c)"

if [ "$failures" -ne 0 ]; then
    echo "$failures failures"
    exit 1
fi
echo "zrk tool: all checks passed"
