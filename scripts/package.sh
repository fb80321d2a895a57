#!/usr/bin/env bash
# Builds what is missing and writes the release files: the Debian package, the Linux archive,
# the Windows archive (when the Windows build script is there), the web archive and SHA256SUMS;
# with --video also the whole presentation rendered to a video. Archives are reproducible: fixed
# file order, owners and times (SOURCE_DATE_EPOCH, the last commit's time unless set).
# usage: package.sh [--video] [--out DIR] [--build DIR]   (dist/ and build/ unless given)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
video=0
out=$root/dist
build=$root/build
while [ $# -gt 0 ]; do
    case $1 in
    --video) video=1 ;;
    --out) out=$(realpath -m "$2") && shift ;;
    --build) build=$(realpath -m "$2") && shift ;;
    *) echo "usage: $0 [--video] [--out DIR] [--build DIR]" >&2 && exit 2 ;;
    esac
    shift
done

# The compiler, the packers and (through the build scripts) Emscripten and the cross compiler,
# where missing.
bash scripts/setup.sh package

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
targets=(ostrel ostrel-capture ostrel_data ostrel_icon_png ostrel_packaging_docs)
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null) || {
        echo "package: not a git checkout: set SOURCE_DATE_EPOCH" >&2
        exit 1
    }
fi
export SOURCE_DATE_EPOCH

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir -p "$out"
rm -f "$out"/ostrel[-_]* "$out/SHA256SUMS"

# Gives every file and folder under $1 the same modes and times, whatever the umask and the
# build's clock were.
normalize() {
    find "$1" -type d -exec chmod 755 {} +
    find "$1" -type f -exec chmod 644 {} +
    chmod 755 "${@:2}"
    find "$1" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
}

# The Debian package.
(cd "$build" && cpack -G DEB -B "$stage/deb" >"$stage/cpack.log") || {
    cat "$stage/cpack.log"
    exit 1
}
deb=ostrel_${version}_amd64.deb
cp "$stage/deb/$deb" "$out/"
echo "package: $deb"

# Each package name of the Debian package's dependencies, for the archive's README.
runtime=$(dpkg-deb -f "$out/$deb" Depends | sed 's/ *([^)]*)//g; s/,//g')

# The Linux archive: one folder, started from inside.
linux=ostrel-$version-linux-x86_64
mkdir "$stage/$linux"
strip --strip-all -o "$stage/$linux/ostrel" "$build/ostrel"
strip --strip-all -o "$stage/$linux/ostrel-capture" "$build/ostrel-capture"
cp "$build/packaging/ostrel-capture.1" "$stage/$linux/"
cp -r "$build/data" "$stage/$linux/data"
cp LICENSE "$stage/$linux/"
readme=$(<packaging/README-linux.txt.in)
packages=$(fold -s -w 60 <<<"$runtime" | sed 's/ *$//; $!s/$/ \\/; 2,$s/^/        /')
readme=${readme//@RUNTIME_PACKAGES@/"$packages"}
printf '%s\n' "${readme//@PROJECT_VERSION@/"$version"}" >"$stage/$linux/README.txt"
normalize "$stage/$linux" "$stage/$linux/ostrel" "$stage/$linux/ostrel-capture"
tar -C "$stage" --sort=name --format=gnu --owner=0 --group=0 --numeric-owner -cf - "$linux" |
    gzip -9n >"$out/$linux.tar.gz"
echo "package: $linux.tar.gz"

# The Windows archive, from the Windows build.
if [ -f scripts/build-windows.sh ]; then
    bash scripts/build-windows.sh
    windows=ostrel-$version-windows-x64
    sdl_licence=$(find build-win/deps/ -path '*[sS][dD][lL]2*' -name LICENSE.txt | sort | head -1)
    mpg123_licence=$(find build-win/deps/ -path '*mpg123*' -name COPYING | sort | head -1)
    if [ -z "$sdl_licence" ] || [ -z "$mpg123_licence" ]; then
        echo "package: no licence text of SDL2 or mpg123 under build-win/deps" >&2
        exit 1
    fi
    mkdir "$stage/$windows"
    cp build-win/ostrel.exe build-win/*.dll "$stage/$windows/"
    cp -r "$build/data" "$stage/$windows/data"
    cp LICENSE "$stage/$windows/"
    cp "$sdl_licence" "$stage/$windows/LICENSE-SDL2.txt"
    cp "$mpg123_licence" "$stage/$windows/COPYING-mpg123.txt"
    sed -e "s/@PROJECT_VERSION@/$version/g" -e 's/$/\r/' packaging/README-windows.txt.in \
        >"$stage/$windows/README.txt"
    normalize "$stage/$windows" "$stage/$windows"/*.exe "$stage/$windows"/*.dll
    # zip keeps local times: read them in UTC. -X leaves out owners and extra time fields.
    (cd "$stage" && find "$windows" | LC_ALL=C sort | TZ=UTC zip -X -9 -q -@ "$out/$windows.zip")
    echo "package: $windows.zip"
else
    echo "package: no Windows archive: scripts/build-windows.sh (the Windows build) is not there"
fi

# The web archive: the site of the browser build, for any web server.
bash scripts/build-web.sh "$build"
web=ostrel-$version-web
mkdir "$stage/$web"
for file in index.html ostrel-page.css ostrel-page.js ostrel.js ostrel.wasm ostrel-data.js \
    ostrel.data; do
    cp "build-web/$file" "$stage/$web/"
done
cp LICENSE "$stage/$web/"
sed "s/@PROJECT_VERSION@/$version/g" packaging/README-web.txt.in >"$stage/$web/README.txt"
normalize "$stage/$web" "$stage/$web"
(cd "$stage" && find "$web" | LC_ALL=C sort | TZ=UTC zip -X -9 -q -@ "$out/$web.zip")
echo "package: $web.zip"

if [ "$video" -eq 1 ]; then
    mp4=ostrel-$version-1280x960.mp4
    echo "package: rendering $mp4 (about an hour without a GPU: docs/rendering.md)"
    (cd "$build" && ./ostrel-capture --size 1280x960 --video "$out/$mp4")
fi

(cd "$out" && sha256sum -- ostrel[-_]* >SHA256SUMS)
echo "package: written to $out"
