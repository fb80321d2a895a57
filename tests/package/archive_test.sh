#!/usr/bin/env bash
# The Linux archive as a user meets it: unpacked into an empty folder it holds one folder with
# the program, the capture tool and its manual, data/, LICENSE and README.txt, owned by root;
# the program started from there plays, and the capture tool renders a second of video.
# usage: archive_test.sh ARCHIVE.tar.gz
set -euo pipefail
archive=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
name=$(basename "$archive" .tar.gz)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

owners=$(tar -tvzf "$archive" | awk '{ print $2 }' | sort -u)
[ "$owners" = "0/0" ] || { echo "FAIL: owners $owners, expected 0/0"; exit 1; }
top=$(tar -tzf "$archive" | cut -d/ -f1 | sort -u)
[ "$top" = "$name" ] || { echo "FAIL: top-level entries '$top', expected one folder $name"; exit 1; }

cd "$work"
tar -xzf "$archive"
for f in ostrel ostrel-capture ostrel-capture.1 data/loading.zrk data/velmorath.mp3 LICENSE \
    README.txt; do
    [ -e "$name/$f" ] || { echo "FAIL: no $f"; exit 1; }
done
for f in ostrel ostrel-capture; do
    [ -x "$name/$f" ] || { echo "FAIL: $f is not executable"; exit 1; }
done
grep -q "ffmpeg" "$name/README.txt" || { echo "FAIL: README.txt does not say videos need ffmpeg"; exit 1; }
grep -q "Escape" "$name/README.txt" || { echo "FAIL: README.txt does not say how it ends"; exit 1; }
grep -q "@" "$name/README.txt" && { echo "FAIL: README.txt has an unfilled @field@"; exit 1; }

bash "$here/play_release.sh" --frames-of "$work/$name/ostrel-capture" "$work/$name" ./ostrel

# 60.000 s to 61.000 s at 60 fps: frames 3600 to 3660.
(cd "$name" && ./ostrel-capture --size 160x120 --from 60000 --until 61000 --video ../one.mp4 \
    2>../capture.log) || { cat capture.log; echo "FAIL: ostrel-capture failed"; exit 1; }
packets=$(ffprobe -v error -select_streams v -count_packets -show_entries stream=nb_read_packets \
    -of csv=p=0 one.mp4)
[ "$packets" = 61 ] || { echo "FAIL: the video holds $packets frames, not 61"; exit 1; }
echo "archive ok"
