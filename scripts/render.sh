#!/usr/bin/env bash
# Renders a video in many parts with GNU parallel, then joins them:
#
#   scripts/render.sh [--parts N] [--jobs J] [--threads T] [--pin] [--retries R]
#                     [--sshlogin LOGINS] [--capture PATH] OUT.mp4 [capture options...]
#
# Run it in the folder that holds data/ (build/). Parallel hands the parts out to J slots as
# they free up, so use many more parts than slots: the scenes' costs differ a lot and the slots
# even out. A failed part is run again (R times); a part that is done stays done, so running
# the same line again after a failure renders only what is missing. Each part's Mesa draws on
# T threads (LP_NUM_THREADS); --pin also keeps each local slot on its own T cores, ffmpeg's
# encoder threads included (only for a machine nothing else runs on: on a shared one pinned
# parts wait for busy cores, docs/rendering.md). With --sshlogin (parallel's syntax) the parts run
# on other machines, which must see this folder at the same path (a shared file system).
set -euo pipefail

capture=./ostrel-capture
threads=1
jobs=""
parts=""
retries=2
sshlogin=""
pin=false
while [ $# -gt 0 ]; do
    case $1 in
    --parts) parts=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --threads) threads=$2; shift 2 ;;
    --retries) retries=$2; shift 2 ;;
    --sshlogin) sshlogin=$2; shift 2 ;;
    --pin) pin=true; shift ;;
    --capture) capture=$2; shift 2 ;;
    -*) echo "render.sh: unknown option $1" >&2; exit 2 ;;
    *) break ;;
    esac
done
if [ $# -lt 1 ]; then
    sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
fi
out=$1
shift
command -v parallel >/dev/null || { echo "render.sh: needs GNU parallel (apt-get install parallel)" >&2; exit 1; }
command -v ffmpeg >/dev/null || { echo "render.sh: needs ffmpeg (apt-get install ffmpeg)" >&2; exit 1; }
cores=$(nproc)
[ -n "$jobs" ] || jobs=$(( cores / threads > 0 ? cores / threads : 1 ))
# Four parts a slot: enough for the slots to even out the scenes' costs, few enough that each
# part's muted replay of the frames before it (about 2 s for the whole show) stays small.
[ -n "$parts" ] || parts=$(( jobs * 4 ))
case $out in *.mkv) ext=mkv ;; *) ext=mp4 ;; esac

# The parts are kept beside the output until the join has succeeded.
dir=$(dirname -- "$out")/.$(basename -- "$out").parts-$parts
mkdir -p -- "$dir"
log=$dir/jobs.log
# Parts resume only under the settings they were made with: another size or range would be
# rendered and then refused by the join.
stamp="capture options: $*"
if [ -e "$dir/settings" ] && [ "$(cat -- "$dir/settings")" != "$stamp" ]; then
    echo "render.sh: the parts in $dir were made with other settings ($(cat -- "$dir/settings")); discarding them" >&2
    rm -f -- "$dir"/part-* "$log"
fi
printf '%s\n' "$stamp" >"$dir/settings"
capture=$(realpath -- "$capture")

place=()
taskset=()
if [ -n "$sshlogin" ]; then
    place=(--sshlogin "$sshlogin" --workdir "$PWD")
elif $pin; then
    # Slot s (1-based) keeps to cores (s-1)*T .. s*T-1.
    taskset=(taskset -c "{= \$_ = join(',', map { (((\$job->slot()-1)*$threads + \$_) % $cores) } 0..$threads-1) =}")
fi
# A part that is there is complete (the tool writes it under a temporary name until then).
status=0
runner=""
# Stopped, it says so and stops the parts (parallel ends its jobs on SIGINT); the finished
# parts stay for the next run.
for signal in INT:130 TERM:143 HUP:129; do
    trap "[ -z \"\$runner\" ] || { kill -INT \$runner; wait \$runner || true; }; echo 'render.sh: interrupted (SIG${signal%:*}); finished parts are kept in $dir' >&2; exit ${signal#*:}" "${signal%:*}"
done
# parallel's --retries counts the tries (and 0 tries for ever); ours counts the runs again.
seq "$parts" | parallel --jobs "$jobs" --retries "$((retries + 1))" --joblog "$log" "${place[@]}" \
    --halt never -q \
    sh -c 'f=$1; shift; test -f "$f" || exec "$@"' part "$dir/part-{}-of-$parts.$ext" \
    env LP_NUM_THREADS="$threads" "${taskset[@]}" \
    "$capture" "$@" --video "$dir/part-{}-of-$parts.$ext" --part "{}/$parts" 2>&1 &
runner=$!
wait "$runner" || status=$?
runner=""
files=()
missing=0
for k in $(seq "$parts"); do
    files+=("$dir/part-$k-of-$parts.$ext")
    [ -f "${files[-1]}" ] || missing=$((missing + 1))
done
# parallel's status is a count only below 101; the parts on disk are the count.
if [ "$status" != 0 ] || [ "$missing" != 0 ]; then
    echo "render.sh: $missing of $parts part(s) failed after $retries retries (see $log); run again to render only those" >&2
    exit 1
fi
"$capture" --join "$out" "${files[@]}"
rm -rf -- "$dir"
