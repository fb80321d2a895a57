#!/usr/bin/env bash
# The parts as a Slurm job array and the join as a job that depends on it, on a one-node
# cluster this test starts in a temporary folder on its own ports (as root) and stops again:
# the joined video decodes to the single run's frames and sound.
set -euo pipefail
capture=$1
folder=$2  # holds data/
# Skipped (77) for a user who is not root.
[ "$(id -u)" = 0 ] || { echo "SKIP: the Slurm test starts a cluster as root"; exit 77; }
for program in munged mungekey slurmctld slurmd sbatch; do
    command -v "$program" >/dev/null || { echo "needs $program (apt-get install slurm-wlm munge)"; exit 1; }
done
work=$(mktemp -d)
chmod 755 "$work"
pids=()
stop() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap stop EXIT
failed() {
    echo "$1"
    for log in "$work"/*.log; do echo "== $log"; tail -n 20 "$log"; done
    exit 1
}

# MUNGE with its own key and socket.
mkdir -p "$work/munge" "$work/state" "$work/spool"
chmod 711 "$work/munge"
mungekey --create --keyfile "$work/munge/munge.key"
munged --foreground --force --socket "$work/munge/socket" --key-file "$work/munge/munge.key" \
    --pid-file "$work/munge/pid" --seed-file "$work/munge/seed" --log-file "$work/munge.log" \
    2>"$work/munged.err.log" &
pids+=($!)

port=$((20000 + RANDOM % 20000))
host=$(hostname -s)
cat >"$work/slurm.conf" <<CONF
ClusterName=ostreltest
SlurmctldHost=$host(127.0.0.1)
SlurmctldPort=$port
SlurmdPort=$((port + 1))
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
AuthInfo=socket=$work/munge/socket
CredType=cred/munge
StateSaveLocation=$work/state
SlurmdSpoolDir=$work/spool
SlurmctldPidFile=$work/slurmctld.pid
SlurmdPidFile=$work/slurmd.pid
SlurmctldLogFile=$work/slurmctld.log
SlurmdLogFile=$work/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
MpiDefault=none
SchedulerType=sched/builtin
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
ReturnToService=2
NodeName=ostrel NodeHostname=$host NodeAddr=127.0.0.1 CPUs=2 State=UNKNOWN
PartitionName=parts Nodes=ostrel Default=YES MaxTime=INFINITE State=UP
CONF
export SLURM_CONF=$work/slurm.conf
for _ in $(seq 100); do [ -S "$work/munge/socket" ] && break; sleep 0.1; done
slurmctld -D -i -f "$SLURM_CONF" 2>"$work/slurmctld.err.log" &
pids+=($!)
slurmd -D -N ostrel -f "$SLURM_CONF" 2>"$work/slurmd.err.log" &
pids+=($!)
ready=false
for _ in $(seq 300); do
    if sinfo -h -N -o '%t' 2>/dev/null | grep -q idle; then ready=true; break; fi
    sleep 0.2
done
$ready || failed "the test cluster did not come up"

# A lossless range in four parts (one CPU each, two at a time), the join once all succeeded.
cd "$folder"
range=(--size 64x48 --lossless --from 2000 --until 3000)
"$capture" --video "$work/single.mkv" "${range[@]}" 2>/dev/null
cat >"$work/part.sbatch" <<JOB
#!/bin/sh
export LP_NUM_THREADS=\$SLURM_CPUS_PER_TASK
exec "$capture" ${range[*]} --video "$work/part-\$SLURM_ARRAY_TASK_ID.mkv" \\
    --part "\$SLURM_ARRAY_TASK_ID/\$SLURM_ARRAY_TASK_COUNT"
JOB
array=$(sbatch --parsable --array=1-4 --cpus-per-task=1 --chdir "$folder" \
    --output "$work/part-%a.out" "$work/part.sbatch")
status=0
timeout 100 sbatch --wait --dependency="afterok:$array" --chdir "$folder" --output "$work/join.out" \
    --wrap "exec '$capture' --join '$work/joined.mkv' $(printf "'$work/part-%d.mkv' " 1 2 3 4)" \
    >/dev/null || status=$?
[ "$status" = 0 ] || failed "the join job ended with $status: $(cat "$work"/*.out 2>/dev/null)"
frames() { ffmpeg -nostdin -v error -i "$1" -map 0:v -f framemd5 - | grep -v '^#' | cut -d, -f6; }
sound() { ffmpeg -nostdin -v error -i "$1" -map 0:a -f md5 -; }
[ "$(frames "$work/joined.mkv")" = "$(frames "$work/single.mkv")" ] || failed "the joined frames differ"
[ "$(sound "$work/joined.mkv")" = "$(sound "$work/single.mkv")" ] || failed "the joined sound differs"
echo "slurm: the array's parts joined into the single run's video"
