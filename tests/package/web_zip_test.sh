#!/usr/bin/env bash
# The web archive as a user meets it: unpacked into an empty folder it holds one folder with the
# page, the program, the data package, the licence and a README.txt; served from there it plays
# in headless Chromium as the build's own site does.
# usage: web_zip_test.sh ARCHIVE.zip
set -euo pipefail
archive=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
name=$(basename "$archive" .zip)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

top=$(unzip -Z1 "$archive" | cut -d/ -f1 | sort -u)
[ "$top" = "$name" ] || { echo "FAIL: top-level entries '$top', expected one folder $name"; exit 1; }
cd "$work"
unzip -q "$archive"
for f in index.html ostrel-page.css ostrel-page.js ostrel.js ostrel.wasm ostrel-data.js \
    ostrel.data LICENSE README.txt; do
    [ -f "$name/$f" ] || { echo "FAIL: no $f"; exit 1; }
done
node "$here/../web/presentation.test.js" "$work/$name"
