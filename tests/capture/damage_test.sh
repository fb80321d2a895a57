#!/usr/bin/env bash
# A part damaged anywhere (its end zeroed, as a crash or an unfinished copy leaves it at its
# full size; bytes in its middle scrambled; its header) is refused by the join, for each
# container: exit 1, the damaged part named, the earlier output as it was, no temporary file.
set -euo pipefail
capture=$1
folder=$2 # holds data/
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$folder"

damage() { # place file: in place, the same size
    python3 - "$@" <<'PY'
import os, random, sys
place, path = sys.argv[1:]
data = bytearray(open(path, 'rb').read())
size = len(data)
random.seed(39)
if place == 'end':
    data[size - size // 4:] = bytes(size // 4)
elif place == 'middle':
    data[size // 2:size // 2 + 512] = bytes(random.randrange(256) for _ in range(512))
else:
    data[8:40] = bytes(32)
open(path, 'wb').write(data)
PY
}

head -c 20000 /dev/urandom >"$work/keep"
for container in mp4 mkv; do
    options=(--size 64x48 --from 2000 --until 3000)
    [ "$container" = mp4 ] || options+=(--lossless)
    for k in 1 2 3; do
        "$capture" "${options[@]}" --video "$work/good-$k.$container" --part "$k/3" 2>/dev/null &
    done
    wait
    # The parts as made join; the case table then damages part 2 or 3.
    "$capture" --join "$work/whole.$container" "$work"/good-[123]."$container" 2>/dev/null ||
        { echo "$container: the undamaged parts do not join"; exit 1; }
    for part in 2 3; do
        for place in end middle header; do
            bad=$work/bad-$part-$place.$container
            cp "$work/good-$part.$container" "$bad"
            damage "$place" "$bad"
            parts=()
            for k in 1 2 3; do
                if [ "$k" = "$part" ]; then parts+=("$bad"); else parts+=("$work/good-$k.$container"); fi
            done
            cp "$work/keep" "$work/out.$container"
            status=0
            "$capture" --join "$work/out.$container" "${parts[@]}" 2>"$work/join.log" || status=$?
            problem=""
            [ "$status" = 1 ] || problem="exit code $status, not 1"
            tail -1 "$work/join.log" | grep -qF -- "$bad" || problem="$problem; the part is not named"
            cmp -s "$work/keep" "$work/out.$container" || problem="$problem; the output changed"
            left=$(find "$work" -name '*partial*' | head -1)
            [ -z "$left" ] || problem="$problem; $left left behind"
            if [ -n "$problem" ]; then
                cat "$work/join.log"
                echo "$container, part $part, $place damaged: $problem"
                exit 1
            fi
            echo "ok: $container, part $part, $place: $(tail -1 "$work/join.log")"
        done
    done
done
echo "damage: all checks passed"
