#!/usr/bin/env bash
# The Windows build's dependency steps stop on the first failure and say which: a tarball that
# does not match its .dsc, one that does not unpack, a Debian patch that does not apply. A stub
# apt-get hands out a small source package made here; a stub cmake notes that it was reached.
# usage: windows_deps_test.sh SOURCE_ROOT
set -uo pipefail
root="$(realpath "$1")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

# A source package "libsdl2" 1.0: upstream tarball, Debian tarball with one patch, and the .dsc.
make_package() {
    local out="$1" patch_target="$2"
    mkdir -p "$out/pkg/libsdl2-1.0" "$out/pkg/debian/patches"
    echo "hello" >"$out/pkg/libsdl2-1.0/greeting.txt"
    printf -- '--- a/%s\n+++ b/%s\n@@ -1 +1 @@\n-hello\n+hello, patched\n' \
        "$patch_target" "$patch_target" >"$out/pkg/debian/patches/fix.patch"
    echo "fix.patch" >"$out/pkg/debian/patches/series"
    tar -czf "$out/libsdl2_1.0.orig.tar.gz" -C "$out/pkg" libsdl2-1.0
    tar -cJf "$out/libsdl2_1.0-1.debian.tar.xz" -C "$out/pkg" debian
    {
        echo "Format: 3.0 (quilt)"
        echo "Source: libsdl2"
        echo "Checksums-Sha256:"
        for f in libsdl2_1.0.orig.tar.gz libsdl2_1.0-1.debian.tar.xz; do
            echo " $(sha256sum "$out/$f" | cut -d' ' -f1) $(stat -c %s "$out/$f") $f"
        done
    } >"$out/libsdl2_1.0-1.dsc"
    rm -rf "$out/pkg"
}

# Runs build_deps with the package in $1 offered by apt-get; prints its output.
run_build_deps() {
    local package="$1" case_dir="$2"
    mkdir -p "$case_dir/bin"
    cat >"$case_dir/bin/apt-get" <<STUB
#!/bin/sh
cp "$package"/* .
STUB
    cat >"$case_dir/bin/cmake" <<STUB
#!/bin/sh
touch "$case_dir/cmake-reached"
STUB
    chmod +x "$case_dir/bin/apt-get" "$case_dir/bin/cmake"
    PATH="$case_dir/bin:$PATH" DEPS="$case_dir/deps" PREFIX="$case_dir/deps/prefix" \
        TOOLCHAIN=/dev/null JOBS=1 bash -c 'set -euo pipefail
            source "$1/scripts/windows-deps.sh"
            build_deps' _ "$root" 2>&1
}

# case name, how to spoil the package, the message expected
check_case() {
    local name="$1" spoil="$2" expected="$3" case_dir="$work/$1" out status
    make_package "$case_dir/package" greeting.txt
    (cd "$case_dir/package" && eval "$spoil")
    out="$(run_build_deps "$case_dir/package" "$case_dir")"
    status=$?
    if [ "$status" -eq 0 ]; then
        echo "FAIL $name: the build went on (exit 0)"
        failures=$((failures + 1))
    elif [ -e "$case_dir/cmake-reached" ]; then
        echo "FAIL $name: failed, but only after building"
        failures=$((failures + 1))
    elif ! grep -q -- "$expected" <<<"$out"; then
        echo "FAIL $name: no message naming the step ('$expected'):"
        echo "$out"
        failures=$((failures + 1))
    else
        echo "ok   $name: $(grep -- "$expected" <<<"$out" | head -n1)"
    fi
}

check_case checksum "echo tampered >>libsdl2_1.0.orig.tar.gz" \
    "libsdl2_1.0.orig.tar.gz: SHA-256 .*libsdl2_1.0-1.dsc says"
check_case no_checksum "sed -i '/orig.tar.gz/d' libsdl2_1.0-1.dsc" \
    "lists no SHA-256 for libsdl2_1.0.orig.tar.gz"
# Matches the .dsc, yet is no tarball: the .dsc is rewritten to the broken file's sum.
check_case unpack "head -c 100 libsdl2_1.0.orig.tar.gz >broken && mv broken libsdl2_1.0.orig.tar.gz &&
    sed -i \"s/^ [0-9a-f]* \\([0-9]*\\) libsdl2_1.0.orig.tar.gz/ \$(sha256sum libsdl2_1.0.orig.tar.gz |
    cut -d' ' -f1) \\1 libsdl2_1.0.orig.tar.gz/\" libsdl2_1.0-1.dsc" \
    "cannot unpack libsdl2_1.0.orig.tar.gz"
check_case patch "rm libsdl2_1.0-1.debian.tar.xz libsdl2_1.0-1.dsc &&
    cd .. && make_package package missing.txt" \
    "patch fix.patch does not apply to libsdl2"

# The sound package goes through: patched, and the build is reached.
good="$work/good"
make_package "$good/package" greeting.txt
run_build_deps "$good/package" "$good" >/dev/null
if grep -q "hello, patched" "$good/deps/src/libsdl2/greeting.txt" 2>/dev/null &&
    [ -e "$good/cmake-reached" ]; then
    echo "ok   a package that matches its .dsc is unpacked, patched and built"
else
    echo "FAIL a package that matches its .dsc did not get through"
    failures=$((failures + 1))
fi
exit $((failures > 0))
