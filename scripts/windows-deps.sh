# The Windows build's dependencies from Debian's source packages, checked against their .dsc;
# sourced by build-windows.sh. Needs DEPS, PREFIX, TOOLCHAIN and JOBS.

log() { echo "build-windows: $*"; }
die() { echo "build-windows: $*" >&2; exit 1; }

# The SHA-256 sum a .dsc lists for one of its files.
dsc_sha256() {
    awk -v name="$2" '
        /^Checksums-Sha256:/ { inside = 1; next }
        /^[^ ]/ { inside = 0 }
        inside && $3 == name { print $1 }' "$1"
}

# Checks a file the .dsc names against its sum; fails without a sum or on a mismatch.
check_against_dsc() {
    local dsc="$1" file="$2" want have
    want="$(dsc_sha256 "$dsc" "$(basename "$file")")"
    [ -n "$want" ] || die "$(basename "$dsc") lists no SHA-256 for $(basename "$file")"
    have="$(sha256sum "$file" | cut -d' ' -f1)"
    [ "$want" = "$have" ] || die "$(basename "$file"): SHA-256 $have, $(basename "$dsc") says $want"
}

# Downloads a source package (the exit status is not trusted: a missing upstream signature
# makes apt-get fail although every file we use arrived), checks the upstream and Debian
# tarballs against the .dsc, unpacks them and applies Debian's patch series. Sets FETCHED to
# the unpacked folder. Not to be called in $(...): a failure there would not stop the caller.
fetch_source() {
    local package="$1" dsc orig debian dir patch
    mkdir -p "$DEPS/download"
    (cd "$DEPS/download" && apt-get source --download-only -qq "$package" >&2) ||
        log "apt-get source $package reported an error; judging by the files" >&2
    dsc="$(ls "$DEPS/download/${package}"_*.dsc 2>/dev/null | sort -V | tail -n1)"
    [ -n "$dsc" ] || die "no .dsc for $package; are source package lists enabled?"
    orig="$(ls "$DEPS/download/${package}"_*.orig.tar.* 2>/dev/null | grep -v '\.asc$' |
        sort -V | tail -n1)"
    debian="$(ls "$DEPS/download/${package}"_*.debian.tar.* 2>/dev/null | sort -V | tail -n1)"
    [ -n "$orig" ] && [ -n "$debian" ] || die "the tarballs of $package did not arrive"
    check_against_dsc "$dsc" "$orig"
    check_against_dsc "$dsc" "$debian"
    dir="$DEPS/src/$package"
    rm -rf "$dir"
    mkdir -p "$dir"
    tar -xf "$orig" -C "$dir" --strip-components=1 || die "cannot unpack $(basename "$orig")"
    tar -xf "$debian" -C "$dir" || die "cannot unpack $(basename "$debian")"
    if [ -f "$dir/debian/patches/series" ]; then
        while read -r patch _; do
            patch -d "$dir" -p1 -s -N <"$dir/debian/patches/$patch" >&2 ||
                die "Debian's patch $patch does not apply to $package"
        done < <(grep -v '^[[:space:]]*\(#\|$\)' "$dir/debian/patches/series")
    fi
    FETCHED="$dir"
}

# Configures, builds and installs one CMake project into the prefix as a Release build.
cmake_install() {
    local name="$1" source="$2"
    shift 2
    cmake --no-warn-unused-cli -S "$source" -B "$DEPS/build/$name" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" "$@" >/dev/null ||
        die "cannot configure $name"
    cmake --build "$DEPS/build/$name" -j"$JOBS" >/dev/null || die "cannot build $name"
    cmake --install "$DEPS/build/$name" >/dev/null || die "cannot install $name"
}

build_deps() {
    rm -rf "$DEPS/build" "$PREFIX"
    log "SDL2 from Debian's source package"
    fetch_source libsdl2
    cmake_install sdl2 "$FETCHED" -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF
    log "mpg123 from Debian's source package"
    fetch_source mpg123
    cmake_install mpg123 "$FETCHED/ports/cmake" -DBUILD_SHARED_LIBS=ON -DBUILD_LIBOUT123=OFF \
        -DBUILD_PROGRAMS=OFF
    log "GoogleTest from /usr/src/googletest"
    [ -f /usr/src/googletest/CMakeLists.txt ] || die "no /usr/src/googletest: install libgtest-dev"
    cmake_install googletest /usr/src/googletest -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON
    touch "$PREFIX/.complete"
}

