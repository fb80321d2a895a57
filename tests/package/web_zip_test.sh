#!/usr/bin/env bash
# The browser archive as a user meets it: unpacked into an empty folder it holds one folder with
# the page, the program, the data package, the licence and a README.txt; that folder, served as
# it is, plays in headless Chromium (the browser tests' presentation check).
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
    [ -s "$name/$f" ] || { echo "FAIL: no $f"; exit 1; }
done
grep -q "python3 -m http.server" "$name/README.txt" || { echo "FAIL: README.txt says not how to serve it"; exit 1; }
node "$here/../web/presentation.test.js" "$work/$name"
echo "web archive ok"
