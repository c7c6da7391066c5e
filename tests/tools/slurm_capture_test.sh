#!/usr/bin/env bash
# scripts/slurm_capture.sh on a real single-node Slurm cluster that this test starts and stops
# itself (no systemd, no munge, all state in a folder of its own): a short capture split over 4
# array tasks and joined is the same, frame for frame and sample for sample, as the capture made
# in one piece; a failing task cancels the join and leaves no final file; a rerun renders only
# what is missing, and the join refuses to run while a part is missing, moves a part with a
# frame too few aside, refuses a parts folder holding a link, an OUT that became a folder
# meanwhile and a joined file that lost a frame, and keeps the parts and writes nothing under OUT
# each time.
#   slurm_capture_test.sh INTROTOOL CAPTURE_SCRIPT
set -euo pipefail
introtool=$1
capture=$2
export INTROTOOL=$introtool
video=(--size 64x36 --fps 30 --to 1)
frames=30

if [ "$(id -u)" -ne 0 ] || ! command -v slurmctld >/dev/null || ! command -v slurmd >/dev/null; then
  echo "SKIPPED: needs root and Slurm's daemons (slurmctld, slurmd; scripts/deps.sh installs them)"
  exit 77
fi

state=$(mktemp -d /tmp/slurm_capture_test.XXXXXX)
pids=()
stop_cluster() {
  if [ ${#pids[@]} -gt 0 ]; then
    # Jobs outlive a controller that is shut down: cancel them first.
    scancel --user=root 2>/dev/null || true
    for _ in $(seq 50); do
      [ -z "$(squeue -h 2>/dev/null)" ] && break
      sleep 0.2
    done
    kill "${pids[@]}" 2>/dev/null || true
    wait "${pids[@]}" 2>/dev/null || true
  fi
  rm -rf -- "$state"
}
trap stop_cluster EXIT

# A port on the loopback that nobody listens on.
free_port() {
  local port
  for port in $(seq "$1" "$(($1 + 200))"); do
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null || { echo "$port"; return; }
  done
  echo "no free port from $1" >&2
  return 1
}
ctld_port=$(free_port $((20000 + $$ % 20000)))
slurmd_port=$(free_port $((ctld_port + 1)))
host=$(hostname -s)
mkdir -p "$state/ctld" "$state/spool"
cat >"$state/slurm.conf" <<EOF
ClusterName=capturetest
SlurmctldHost=$host(127.0.0.1)
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
SlurmUser=root
AuthType=auth/none
CredType=cred/none
MpiDefault=none
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
SchedulerParameters=batch_sched_delay=0,sched_min_interval=0
DependencyParameters=kill_invalid_depend
MinJobAge=600
ReturnToService=2
StateSaveLocation=$state/ctld
SlurmdSpoolDir=$state/spool
SlurmctldPidFile=$state/slurmctld.pid
SlurmdPidFile=$state/slurmd.pid
SlurmctldLogFile=$state/slurmctld.log
SlurmdLogFile=$state/slurmd.log
NodeName=$host NodeAddr=127.0.0.1 CPUs=$(nproc) State=UNKNOWN
PartitionName=capture Nodes=ALL Default=YES MaxTime=INFINITE State=UP
EOF
export SLURM_CONF=$state/slurm.conf
slurmctld -D -i >"$state/slurmctld.out" 2>&1 &
pids+=($!)
slurmd -D >"$state/slurmd.out" 2>&1 &
pids+=($!)
for _ in $(seq 150); do
  [ "$(sinfo -h -o %t 2>/dev/null)" = idle ] && break
  sleep 0.2
done
if [ "$(sinfo -h -o %t 2>/dev/null)" != idle ]; then
  echo "FAIL: the test cluster did not come up" >&2
  tail -n 20 "$state"/*.log "$state"/*.out >&2 || true
  exit 1
fi

failures=0
check() {
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAIL: $what" >&2; failures=$((failures + 1)); fi
}
video_digests() { ffmpeg -v error -i "$1" -map 0:v -f framemd5 - | grep -v '^#'; }
audio_digest() { ffmpeg -v error -i "$1" -map 0:a -f s32le - | md5sum; }
same_capture() {
  [ "$(video_digests "$1")" = "$(video_digests "$2")" ] && [ "$(video_digests "$1" | wc -l)" -eq $frames ] &&
    [ "$(audio_digest "$1")" = "$(audio_digest "$2")" ]
}
field() { scontrol -o show job "$1" | grep -oE "(^| )$2=[^ ]*" | cut -d= -f2-; }

# '%a' in the folder: sbatch's log names must keep it as it stands.
work="$state/out %a dir"
mkdir -p "$work"
"$introtool" video "${video[@]}" "$work/whole.mp4" 2>/dev/null

# 1. Four tasks and a join. Run where a glob in the sbatch options would match files: the
#    options reach sbatch word by word, unexpanded.
touch "$work/a" "$work/b"
(cd "$work" && "$capture" --parts 4 --wait --sbatch "--comment=* --time=10" "${video[@]}" "$work/show.mp4") \
  >"$state/run1.out" 2>&1 || { cat "$state/run1.out" >&2; exit 1; }
array_id=$(sed -n 's/.*render tasks: job \([0-9]*\).*/\1/p' "$state/run1.out")
check "the joined capture equals the one made in one piece" same_capture "$work/show.mp4" "$work/whole.mp4"
check "the parts folder and the join's log are removed" test ! -e "$work/show.mp4.parts" -a ! -e "$work/show.mp4.join.log"
check "the sbatch options reach every task unexpanded" \
  test "$(field "$array_id" Comment | sort -u)" = "*" -a "$(field "$array_id" ArrayTaskId | wc -l)" -eq 4
check "the output prints the squeue command" grep -q "squeue -j $array_id," "$state/run1.out"

# 2. Task 2 fails: the join is cancelled, --wait names the task, nothing is written.
cat >"$state/failing_introtool" <<EOF
#!/bin/sh
case " \$* " in *" --part 2/4 "*) echo "task 2 fails on purpose" >&2; exit 3 ;; esac
exec "$introtool" "\$@"
EOF
chmod +x "$state/failing_introtool"
out="$work/again.mp4"
parts="$out.parts"
code=0
INTROTOOL=$state/failing_introtool "$capture" --parts 4 --wait "${video[@]}" "$out" >"$state/run2.out" 2>&1 || code=$?
join_id=$(sed -n 's/.*join: job \([0-9]*\).*/\1/p' "$state/run2.out")
check "--wait exits non-zero when a task fails" test $code -ne 0
check "--wait names the failed task" grep -q "task 2 .*FAILED" "$state/run2.out"
check "the join is cancelled" test "$(field "$join_id" JobState)" = CANCELLED
check "no final file after a failed task" test ! -e "$out"
check "the other parts are kept" test -f "$parts/part_000000.mp4" -a -f "$parts/part_000001.mp4" -a \
  -f "$parts/part_000003.mp4" -a ! -e "$parts/part_000002.mp4"

# Nothing under OUT: no OUT and none of the join's temporary files beside it.
nothing_under() {
  [ ! -e "$1" ] && [ -z "$(find "${1%/*}" -maxdepth 1 -name ".${1##*/}.*")" ]
}

# 3. Task 2 alone resubmitted, with part 1 lost meanwhile: the join refuses to run.
mv "$parts/part_000001.mp4" "$state/part_1.mp4"
code=0
"$capture" --tasks 2 --parts 4 --wait "${video[@]}" "$out" >"$state/run3.out" 2>&1 || code=$?
check "the resubmitted task renders its part" test -f "$parts/part_000002.mp4"
check "the join fails with a part missing and --wait says so" \
  test $code -ne 0 -a -z "$(grep "task .*ended" "$state/run3.out")" -a -n "$(grep "join .*FAILED" "$state/run3.out")"
check "the join's log names the missing part" grep -q "part 1 missing" "$out.join.log"
check "the retry command names the missing task" grep -q -- "--tasks 1 " "$state/run3.out"
check "no final file while a part is missing" nothing_under "$out"

# 3b. Part 1 back with a frame too few, and task 2 (complete) resubmitted: the join names the
#     part, moves it aside and names the command that renders it again.
part_1_frames=$(ffprobe -v error -count_packets -select_streams v:0 -show_entries stream=nb_read_packets \
  -of csv=p=0 "$state/part_1.mp4")
ffmpeg -v error -i "$state/part_1.mp4" -map 0 -c copy -strict -2 -frames:v $((part_1_frames - 1)) "$parts/part_000001.mp4"
code=0
"$capture" --tasks 2 --parts 4 --wait "${video[@]}" "$out" >"$state/run3b.out" 2>&1 || code=$?
check "the join fails on a part a frame short" test $code -ne 0
check "the join's log names the short part" \
  grep -q "part 1 holds $((part_1_frames - 1)) frames instead of $part_1_frames" "$out.join.log"
check "the short part is moved aside" test -f "$parts/bad_part_000001.mp4" -a ! -e "$parts/part_000001.mp4"
check "the other parts are kept" test -f "$parts/part_000000.mp4" -a -f "$parts/part_000002.mp4" -a \
  -f "$parts/part_000003.mp4"
check "the retry command renders only the short part" grep -q -- "--tasks 1 --parts 4 " "$state/run3b.out"
check "nothing under OUT after a short part" nothing_under "$out"

# 3c. A link planted in the parts folder while part 1 renders again, where the join once wrote
#     its list: the join refuses the folder, writes nothing through the link and keeps the parts.
cat >"$state/planting_introtool" <<EOF
#!/bin/sh
case " \$* " in *" --part 1/4 "*) ln -s "$state/target" "$parts/parts.txt" ;; esac
exec "$introtool" "\$@"
EOF
chmod +x "$state/planting_introtool"
code=0
INTROTOOL=$state/planting_introtool "$capture" --tasks 1 --parts 4 --wait "${video[@]}" "$out" >"$state/run3c.out" 2>&1 ||
  code=$?
check "the join refuses a parts folder holding a link" \
  test $code -ne 0 -a -n "$(grep "parts.txt' is not a regular file of yours" "$out.join.log")"
check "nothing is written through the link" test ! -e "$state/target"
check "the parts are kept with a link among them" test "$(find "$parts" -name "part_*.mp4" | wc -l)" -eq 4
check "nothing under OUT with a link among the parts" nothing_under "$out"
rm "$parts/parts.txt" "$parts/part_000001.mp4"

# 4a. OUT becomes a folder while part 1 renders again: the join refuses to replace it, keeps
#     every part and puts nothing in the folder.
cat >"$state/folder_making_introtool" <<EOF
#!/bin/sh
case " \$* " in *" --part 1/4 "*) mkdir "$out" ;; esac
exec "$introtool" "\$@"
EOF
chmod +x "$state/folder_making_introtool"
code=0
INTROTOOL=$state/folder_making_introtool "$capture" --parts 4 --wait "${video[@]}" "$out" >"$state/run4a.out" 2>&1 ||
  code=$?
check "the join refuses an OUT that became a folder" \
  test $code -ne 0 -a -n "$(grep "is not a regular file of yours" "$out.join.log")"
check "the folder stays empty" test -d "$out" -a -z "$(ls -A "$out")"
check "every part is kept" test -f "$parts/part_000000.mp4" -a -f "$parts/part_000001.mp4" -a \
  -f "$parts/part_000002.mp4" -a -f "$parts/part_000003.mp4"
check "no temporary file beside OUT" test -z "$(find "$work" -maxdepth 1 -name ".again.mp4.*")"
rm -rf -- "$out"

# 4b. An ffmpeg whose concat loses the last frame: the join checks the joined file too.
mkdir "$state/bin"
cat >"$state/bin/ffmpeg" <<EOF
#!/bin/bash
case " \$* " in *" concat "*) exec $(command -v ffmpeg) "\${@:1:\$#-1}" -frames:v $((frames - 1)) "\${@: -1}" ;; esac
exec $(command -v ffmpeg) "\$@"
EOF
chmod +x "$state/bin/ffmpeg"
code=0
PATH=$state/bin:$PATH "$capture" --tasks 0 --parts 4 --wait "${video[@]}" "$out" >"$state/run4b.out" 2>&1 || code=$?
check "the join fails when the joined file lost a frame" \
  test $code -ne 0 -a -n "$(grep "holds $((frames - 1)) frames instead of $frames" "$out.join.log")"
check "every part is kept after a short joined file" test "$(find "$parts" -name "part_*.mp4" | wc -l)" -eq 4
check "nothing under OUT after a short joined file" nothing_under "$out"

# 4. All tasks again, with the introtool that fails task 2: the complete parts are not rendered
#    again (else task 2 would fail), and the join completes.
INTROTOOL=$state/failing_introtool "$capture" --parts 4 --wait "${video[@]}" "$out" >"$state/run4.out" 2>&1 ||
  { cat "$state/run4.out" >&2; exit 1; }
check "the rerun completes and joins the same capture" same_capture "$out" "$work/whole.mp4"

if [ $failures -gt 0 ]; then
  for f in "$state"/run*.out; do echo "--- $f" >&2; cat "$f" >&2; done
  exit 1
fi
