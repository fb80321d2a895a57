#!/usr/bin/env bash
# "Dim flashing lights" on a range of the show that flashes (200 s to 208 s, 203 s to 205 s the
# worst): the flash analysis finds seconds over three flashes without the option and none with
# it; frames before the dimming eases in and after it has eased out are the frames without the
# option, byte for byte; a dimmed frame still shows the scene, darker. First the report itself,
# on that range and on a calm one.
set -euo pipefail
capture=$1
folder=$2  # holds data/
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$folder"

over() { # kind, analysis output: the seconds over three flashes
    sed -n "s/^$1 flashes: .*seconds over three flashes: \([0-9]*\);.*/\1/p" "$2"
}
# The report: a header with the steps analysed (every 15 ms step from the first at or after
# --from to the last at or before --until) and the window (a third of the frame each way), a row
# per second that flashes, and a summary whose count of seconds over three is the table's.
# Flashing over the threshold is a finding, not a failure: the exit code is 0 either way.
report() { # from until: checks the report of that range at 160 x 120; $work/report.txt holds it
    local status=0
    "$capture" --size 160x120 --from "$1" --until "$2" --flashes >"$work/report.txt" \
        2>/dev/null || status=$?
    [ "$status" = 0 ] || { echo "--flashes from $1 ms: exit code $status, not 0"; exit 1; }
}
table_over() { # the seconds of the table with more than N general flashes
    awk -F' *[|] *' -v n="$2" '$2 ~ /^[0-9]+$/ && $3 > n { printf "%s ", $2 }' "$1"
}
table_most() { # the most general flashes of any row, as the summary writes it
    awk -F' *[|] *' '$2 ~ /^[0-9]+$/ && $3 > m { m = $3 } END { printf "%.1f", m }' "$1"
}
summary_most() {
    sed -n 's/^General flashes: .*most in any one-second period: \([0-9.]*\)$/\1/p' "$1"
}
# Cases: from | until | the header's frames and span | the seconds listed | the seconds over three.
while read -r from until frames span flashing seconds; do
    report "$from" "$until"
    expected=""
    [ "$seconds" = - ] || expected="${seconds//,/ } "
    header="Flashes of $frames frames at 160x120, ${span//_/ }, viewed at 1024 x 768 (mean of every 53 x 40 window"
    listed=$(table_over "$work/report.txt" 3) count=$(over General "$work/report.txt")
    if ! grep -qF "$header" "$work/report.txt" ||
        [ "$listed" != "$expected" ] ||
        [ "$(table_over "$work/report.txt" 0)" != "${flashing//,/ } " ] ||
        [ "$(summary_most "$work/report.txt")" != "$(table_most "$work/report.txt")" ] ||
        [ "$count" != "$(wc -w <<<"$listed")" ] || [ "$(over Red "$work/report.txt")" != 0 ]; then
        cat "$work/report.txt"
        echo "report from $from ms: expected '$header', seconds listed: $flashing," \
            "over three: $seconds, the summary's most the table's"
        exit 1
    fi
done <<'CASES'
20000 24000 267 20.010_s_to_24.000_s 20,21,22,23 -
200000 208000 534 200.010_s_to_208.005_s 202,203,204,205,206,207 202,203,204,205,206,207
CASES
cp "$work/report.txt" "$work/plain.txt"
range=(--size 160x120 --from 200000 --until 208000)
"$capture" "${range[@]}" --flashes --dim-flashes >"$work/dimmed.txt" 2>/dev/null
plain=$(over General "$work/plain.txt") dimmed=$(over General "$work/dimmed.txt")
red=$(over Red "$work/dimmed.txt")
echo "seconds over three general flashes: $plain without the option, $dimmed with it; red: $red"
if [ -z "$plain" ] || [ "$plain" -lt 1 ]; then
    cat "$work/plain.txt"; echo "the range should flash over the threshold without the option"; exit 1
fi
if [ "$dimmed" != 0 ] || [ "$red" != 0 ]; then
    cat "$work/dimmed.txt"; echo "the range still flashes over the threshold with the option"; exit 1
fi

# 199000: before the easing in (from 200700); 204000: dimmed; 209500: after the easing out
# (the span is 201 s to 208 s).
times=199000,204000,209500
"$capture" --size 160x120 --times "$times" --out "$work/a" 2>/dev/null
"$capture" --size 160x120 --times "$times" --out "$work/b" --dim-flashes 2>/dev/null
for t in 199000 209500; do
    cmp "$work/a/frame-$t.png" "$work/b/frame-$t.png" || { echo "frame $t differs with the option"; exit 1; }
done
mean() {
    ffmpeg -loglevel error -i "$1" -f rawvideo -pix_fmt gray - | od -An -tu1 -v |
        awk '{ for (i = 1; i <= NF; i++) { s += $i; n++ } } END { printf "%d", s / n }'
}
plainMean=$(mean "$work/a/frame-204000.png") dimmedMean=$(mean "$work/b/frame-204000.png")
echo "mean grey at 204 s: $plainMean without the option, $dimmedMean with it"
if [ "$dimmedMean" -ge "$plainMean" ] || [ "$dimmedMean" -lt $((plainMean / 5)) ]; then
    echo "the dimmed frame should be darker than the frame without the option, not black"; exit 1
fi
