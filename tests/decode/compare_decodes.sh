# Source it. compare_decodes BUILD LINUX_DUMP DATA_DIR DECODE: every picture of data/ decoded by
# the Linux build's zrk_dump and by another build (DECODE is called as DECODE OUT_DIR PICTURE...),
# compared byte for byte; BUILD names the other build in the messages. Returns non-zero on any
# difference.
compare_decodes() {
    local build=$1 linux_dump=$2 data=$3 decode=$4 work picture name status=0
    [ -x "$linux_dump" ] || { echo "no Linux build of zrk_dump at $linux_dump" >&2; return 1; }
    shopt -s nullglob
    local pictures=("$data"/*.zrk)
    [ ${#pictures[@]} -eq 22 ] ||
        { echo "expected 22 pictures in $data, found ${#pictures[@]}" >&2; return 1; }
    work=$(mktemp -d)
    mkdir "$work/linux" "$work/other"
    "$linux_dump" "$work/linux" "${pictures[@]}" || status=1
    "$decode" "$work/other" "${pictures[@]}" || status=1
    for picture in "${pictures[@]}"; do
        name="$(basename "$picture" .zrk).raw"
        if [ ! -f "$work/other/$name" ]; then
            echo "FAIL $name: the $build build wrote nothing" >&2
            status=1
        elif ! cmp "$work/linux/$name" "$work/other/$name"; then
            status=1
        fi
    done
    rm -rf "$work"
    [ $status -eq 0 ] &&
        echo "${#pictures[@]} pictures decode to the same bytes on Linux and in the $build build"
    return $status
}
