#!/usr/bin/env bash
# The Linux archive as a user meets it: unpacked into an empty folder it holds one folder with
# the program, data/, LICENSE and README.txt, owned by root, and the program started from there
# plays.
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
for f in ostrel data/loading.zrk data/velmorath.mp3 LICENSE README.txt; do
    [ -e "$name/$f" ] || { echo "FAIL: no $f"; exit 1; }
done
[ -x "$name/ostrel" ] || { echo "FAIL: ostrel is not executable"; exit 1; }
grep -q "Escape" "$name/README.txt" || { echo "FAIL: README.txt does not say how it ends"; exit 1; }
grep -q "@" "$name/README.txt" && { echo "FAIL: README.txt has an unfilled @field@"; exit 1; }

bash "$here/play_release.sh" "$work/$name" ./ostrel
echo "archive ok"
