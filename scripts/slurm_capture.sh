#!/usr/bin/env bash
# Captures the show on a Slurm cluster: a job array renders the parts of the capture, one task
# per part ('introtool video --part K/N'), and a join job, started once every task has
# succeeded, joins them with ffmpeg's concat into the final file.
#
#   scripts/slurm_capture.sh --parts N [--tasks LIST] [--wait] [--sbatch "OPTIONS"]
#                            [VIDEO OPTIONS] OUT.mp4
#
# OUT.mp4, introtool and this script must lie on a file system that every node shares. Run with
# --help for the options. The same file is also the batch script of the tasks and of the join
# (its first argument is then --run-part or --run-join).
set -euo pipefail

me=slurm_capture

print_help() {
  cat <<'EOF'
usage: scripts/slurm_capture.sh --parts N [--tasks LIST] [--wait] [--sbatch "OPTIONS"]
                                [VIDEO OPTIONS] OUT.mp4

Submits a capture of the show to Slurm: a job array of N tasks, each rendering one part of about
equal frame count with 'introtool video --part K/N', and a join job that runs once all of them
have succeeded. The parts go to OUT.mp4.parts/ (with each task's log); the join writes OUT.mp4
with ffmpeg's concat, and removes the parts once the joined file is complete. OUT.mp4 and
introtool must be on a file system that all nodes share.

  --parts N          number of parts (array tasks), 1 to the number of frames
  --tasks LIST       submit only these tasks (sbatch --array syntax, e.g. 2 or 1,3 or 0-3);
                     default all. Parts already complete are never rendered again.
  --wait             wait for the end; exit non-zero naming every task that failed
  --sbatch OPTIONS   options for every sbatch call, separated by spaces (no quoting), e.g.
                     "--partition=render --time=2:00:00 --cpus-per-task=8 --account=show"
  --help             show this help

VIDEO OPTIONS are those of 'introtool video' (--fps, --size, --from, --to). After a failure, run
the same command again, with --tasks naming the failed tasks or without: the parts that are
complete are kept, and the join refuses to run while a part is missing.

Environment: INTROTOOL, the introtool to run (default: build/tools/introtool of this repository).

Exit status: 0 when submitted (with --wait: when the joined file is complete), 1 when a job
failed or could not be submitted, 2 for bad arguments.
EOF
}

usage_error() {
  echo "$me: $1 (see '$0 --help')" >&2
  exit 2
}

fail() {
  echo "$me: $1" >&2
  exit 1
}

# Name of part K in the parts folder; six digits keep the names in frame order.
part_file() { printf '%s/part_%06d.mp4' "$1" "$2"; }

# --run-part INTROTOOL N PARTS_DIR [VIDEO OPTIONS]: one array task.
run_part() {
  local introtool=$1 parts=$2 dir=$3
  shift 3
  local k=${SLURM_ARRAY_TASK_ID:?not running as a Slurm array task}
  local part
  part=$(part_file "$dir" "$k")
  # introtool renames a finished part into place, so a part that exists is complete.
  if [ -f "$part" ]; then
    echo "$me: part $k of $parts is complete already: $part"
    exit 0
  fi
  echo "$me: part $k of $parts on $(hostname)"
  exec "$introtool" video --part "$k/$parts" "$@" "$part"
}

# --run-join N PARTS_DIR OUT FRAMES JOIN_LOG: the join job.
run_join() {
  local parts=$1 dir=$2 out=$3 frames=$4 log=$5
  local k missing=()
  for ((k = 0; k < parts; k++)); do
    [ -f "$(part_file "$dir" "$k")" ] || missing+=("$k")
  done
  [ ${#missing[@]} -eq 0 ] || fail "not joining: part ${missing[*]} missing in $dir"
  local list="$dir/parts.txt"
  for ((k = 0; k < parts; k++)); do
    printf "file '%s'\n" "$(basename "$(part_file "$dir" "$k")")"
  done >"$list"
  # A name beside OUT that ffmpeg recognises by its extension; renamed to OUT once complete.
  local base=${out##*/} ext=mp4
  [[ $base == ?*.* ]] && ext=${base##*.}
  joining="${out%/*}/.$base.joining-$$.$ext"
  trap 'rm -f "$joining"' EXIT
  ffmpeg -hide_banner -nostdin -loglevel error -f concat -safe 0 -i "$list" -c copy -strict -2 \
    -movflags +faststart "$joining" || fail "ffmpeg could not join the parts"
  local count
  count=$(ffprobe -v error -select_streams v:0 -count_packets -show_entries stream=nb_read_packets \
    -of csv=p=0 "$joining") || fail "cannot read back the joined file"
  [ "$count" = "$frames" ] || fail "the joined file holds $count frames instead of $frames; parts kept"
  mv -f -- "$joining" "$out" || fail "cannot write '$out'"
  echo "$me: joined $parts parts into $out ($frames frames)"
  rm -f -- "$dir"/part_*.mp4 "$dir"/task_*.log "$list" "$dir/plan"
  rmdir -- "$dir" 2>/dev/null || echo "$me: '$dir' is not empty; left in place"
  rm -f -- "$log"
}

case ${1:-} in
  --run-part) shift; run_part "$@"; exit ;;
  --run-join) shift; run_join "$@"; exit ;;
esac

# Submission.
parts=""
tasks=""
wait_for_end=false
sbatch_text=""
while [ $# -gt 0 ]; do
  case $1 in
    --help | -h) print_help; exit 0 ;;
    --parts | --tasks | --sbatch)
      [ $# -ge 2 ] || usage_error "$1 needs a value"
      case $1 in
        --parts) parts=$2 ;;
        --tasks) tasks=$2 ;;
        --sbatch) sbatch_text=$2 ;;
      esac
      shift 2 ;;
    --wait) wait_for_end=true; shift ;;
    *) break ;;
  esac
done
[ $# -ge 1 ] || usage_error "no output file"
video=("${@:1:$#-1}")
out=${!#}
[[ $parts =~ ^[1-9][0-9]{0,5}$ ]] || usage_error "--parts wants a whole number, 1 or more, not '$parts'"
[[ $out != -* ]] || usage_error "the last argument must be the output file, not '$out'"
[[ $out != */ ]] || usage_error "'$out' is a folder, not an output file"
tasks=${tasks:-0-$((parts - 1))}
[[ $tasks =~ ^[0-9]+(-[0-9]+)?(,[0-9]+(-[0-9]+)?)*$ ]] || usage_error "--tasks wants a list such as 2 or 1,3 or 0-3, not '$tasks'"
for id in ${tasks//[,-]/ }; do
  ((10#$id < parts)) || usage_error "--tasks names task $id, but the tasks are 0 to $((parts - 1))"
done
# Options for sbatch, split at white space only: no quoting, globbing or substitution.
read -r -a sbatch_options <<<"$sbatch_text"

repo=$(cd "$(dirname "$0")/.." && pwd)
self="$repo/scripts/$(basename "$0")"
introtool=${INTROTOOL:-$repo/build/tools/introtool}
[ -x "$introtool" ] || fail "no introtool at '$introtool' (build it with scripts/build.sh, or set INTROTOOL)"
[[ $introtool == /* ]] || introtool="$PWD/$introtool"
out_dir=$(dirname -- "$out")
[ -d "$out_dir" ] || fail "no folder '$out_dir' for the output"
out="$(cd -- "$out_dir" && pwd)/$(basename -- "$out")"
[ ! -e "$out" ] || fail "'$out' exists already; remove it or choose another name"
for tool in sbatch scontrol; do
  command -v "$tool" >/dev/null || fail "'$tool' not found: this needs a Slurm client"
done

# introtool checks the video options and computes the parts from its own frame plan.
plan=$("$introtool" video --list-parts "$parts" "${video[@]}" "$out") || exit 2
first_frame=$(head -n1 <<<"$plan" | cut -d' ' -f2)
end_frame=$(tail -n1 <<<"$plan" | cut -d' ' -f3)
frames=$((end_frame - first_frame))

# The parts folder remembers which capture its parts belong to.
dir="$out.parts"
mkdir -p -- "$dir" || fail "cannot create '$dir'"
record=$(printf '%s\n' "introtool video --parts $parts" "${video[@]}" "$plan")
if [ -f "$dir/plan" ]; then
  [ "$(cat -- "$dir/plan")" = "$record" ] ||
    fail "'$dir' holds parts of another capture (see its file 'plan'); remove it or choose another name"
else
  printf '%s\n' "$record" >"$dir/plan"
fi

job_name="capture-$(basename -- "$out")"
join_log="$out.join.log"
# In sbatch's file name patterns, %% stands for one %.
array_id=$(sbatch --parsable --job-name="$job_name" "${sbatch_options[@]}" --array="$tasks" \
  --output="${dir//%/%%}/task_%a.log" "$self" --run-part "$introtool" "$parts" "$dir" "${video[@]}") ||
  fail "sbatch refused the render tasks"
array_id=${array_id%%;*}
join_id=$(sbatch --parsable --job-name="$job_name-join" "${sbatch_options[@]}" \
  --dependency="afterok:$array_id" --kill-on-invalid-dep=yes --output="${join_log//%/%%}" \
  "$self" --run-join "$parts" "$dir" "$out" "$frames" "$join_log") || {
  scancel "$array_id" || true
  fail "sbatch refused the join; render tasks (job $array_id) cancelled"
}
join_id=${join_id%%;*}
echo "$me: $frames frames in $parts parts into $out; parts and task logs in $dir"
echo "$me: render tasks: job $array_id (array $tasks); join: job $join_id (log $join_log)"
echo "$me: follow progress with: squeue -j $array_id,$join_id"
$wait_for_end || exit 0
echo "$me: waiting for the jobs to end..."

# Waiting: Slurm keeps the records of finished jobs for a while (MinJobAge); their states say
# how each task and the join ended.
final_state='^(COMPLETED|FAILED|CANCELLED|TIMEOUT|NODE_FAIL|PREEMPTED|BOOT_FAIL|DEADLINE|OUT_OF_MEMORY)$'
field() { grep -oE "(^| )$1=[^ ]*" <<<"$2" | head -n1 | cut -d= -f2-; }
delay=1
while :; do
  records=$(scontrol -o show job "$array_id"; scontrol -o show job "$join_id") ||
    fail "cannot read the jobs' states from Slurm"
  done_all=true
  while IFS= read -r record; do
    [[ $(field JobState "$record") =~ $final_state ]] && continue
    # A join whose tasks failed is normally cancelled at once (--kill-on-invalid-dep).
    if [ "$(field JobId "$record")" = "$join_id" ] && [ "$(field Reason "$record")" = DependencyNeverSatisfied ]; then
      scancel "$join_id" || true
    fi
    done_all=false
  done <<<"$records"
  $done_all && break
  sleep "$delay"
  delay=$((delay < 30 ? delay * 2 : 30))
done

status=0
while IFS= read -r record; do
  state=$(field JobState "$record")
  [ "$state" = COMPLETED ] && continue
  status=1
  if [ "$(field JobId "$record")" = "$join_id" ]; then
    echo "$me: the join (job $join_id) ended $state ($(field Reason "$record")); log: $join_log" >&2
    [ -f "$join_log" ] && tail -n 5 -- "$join_log" | sed "s/^/  /" >&2
  else
    k=$(field ArrayTaskId "$record")
    echo "$me: task $k (job ${array_id}_$k) ended $state, exit code $(field ExitCode "$record"); log: $dir/task_$k.log" >&2
    [ -f "$dir/task_$k.log" ] && tail -n 5 -- "$dir/task_$k.log" | sed "s/^/  /" >&2
  fi
done <<<"$records"
if [ $status -eq 0 ] && [ -f "$out" ]; then
  echo "$me: done: $out"
  exit 0
fi
missing=()
for ((k = 0; k < parts; k++)); do
  [ -f "$(part_file "$dir" "$k")" ] || missing+=("$k")
done
retry=(--parts "$parts")
[ -z "$sbatch_text" ] || retry+=(--sbatch "$sbatch_text")
if [ ${#missing[@]} -gt 0 ]; then
  echo "$me: no $out; to render the missing parts and join them, run:" >&2
  retry=(--tasks "$(IFS=,; echo "${missing[*]}")" "${retry[@]}")
else
  echo "$me: no $out; every part is complete: to join them, run:" >&2
fi
echo "  $(printf '%q ' "$self" "${retry[@]}" "${video[@]}" "$out")" >&2
exit 1
