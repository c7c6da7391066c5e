#!/usr/bin/env bash
# Captures the show on a Slurm cluster: a job array renders the parts of the capture, one task
# per part ('introtool video --part K/N'), and a join job, started once every task has
# succeeded, checks every part's frame count and joins them with ffmpeg's concat into the
# final file.
#
#   scripts/slurm_capture.sh --parts N [--tasks LIST] [--wait] [--sbatch "OPTIONS"]
#                            [VIDEO OPTIONS] OUT.mp4
#
# OUT.mp4, introtool and this script must lie on a file system that every node shares. Run with
# --help for the options. The same file is also the batch script of the tasks and of the join
# (its first argument is then --run-part or --run-join).
set -euo pipefail
# Globs name hidden files too, and nothing when nothing matches.
shopt -s nullglob dotglob

me=slurm_capture

print_help() {
  cat <<'EOF'
usage: scripts/slurm_capture.sh --parts N [--tasks LIST] [--wait] [--sbatch "OPTIONS"]
                                [VIDEO OPTIONS] OUT.mp4

Submits a capture of the show to Slurm: a job array of N tasks, each rendering one part of about
equal frame count with 'introtool video --part K/N', and a join job that runs once all of them
have succeeded. The parts go to OUT.mp4.parts/ (with each task's log); the join checks each
part's frame count, writes OUT.mp4 with ffmpeg's concat, and removes the parts once the joined
file is complete. OUT.mp4 and introtool must be on a file system that all nodes share.

  --parts N          number of parts (array tasks), 1 to the number of frames
  --tasks LIST       submit only these tasks (sbatch --array syntax, e.g. 2 or 1,3 or 0-3);
                     default all. Parts already complete are never rendered again.
  --wait             wait for the end; exit non-zero naming every task that failed
  --sbatch OPTIONS   options for every sbatch call, separated by white space (no quoting),
                     e.g. "--partition=render --time=2:00:00 --cpus-per-task=8 --account=show"
  --help             show this help

VIDEO OPTIONS are those of 'introtool video': --fps, --size, --from and --to. Each option may be
given once; '--' ends the options. After a failure, run the command that the failure names (or
the same command again): the parts that are complete are kept, the join refuses to run while a
part is missing, and a part whose frame count is wrong is moved aside (to bad_part_NNNNNN.mp4) so
that it is rendered again.

Environment: INTROTOOL, the introtool to run (default: build/tools/introtool of this repository).

Exit status: 0 when submitted (with --wait: when the joined file is complete), 1 when a job
failed or could not be submitted, 2 for bad arguments.
EOF
}

usage_error() {
  local help="$0 --help"
  echo "$me: $1 (see ${help@Q})" >&2
  exit 2
}

fail() {
  echo "$me: $1" >&2
  exit 1
}

# Name of part K in the parts folder; six digits keep the names in frame order.
part_file() { printf '%s/part_%06d.mp4' "$1" "$2"; }

# The command that renders the parts named by TASKS (a --tasks list; all when empty) and joins
# them. Uses self, parts, sbatch_text, video and out.
retry_command() {
  local args=("$self")
  [ -z "$1" ] || args+=(--tasks "$1")
  args+=(--parts "$parts")
  [ -z "$sbatch_text" ] || args+=(--sbatch "$sbatch_text")
  args+=("${video[@]}" -- "$out")
  local text
  printf -v text '%q ' "${args[@]}"
  echo "${text% }"
}

# The parts folder DIR holds only what this script and its tasks put there: regular files of
# the user's, no links, no folders. The tasks' logs are appended to and the join reads and
# removes its files, so nothing in it may lead elsewhere.
check_parts_folder() {
  local dir=$1 file
  [ -d "$dir" ] && [ ! -L "$dir" ] && [ -O "$dir" ] ||
    fail "${dir@Q} is not a folder of yours (a link, a file or another user's); remove it or choose another name"
  for file in "$dir"/*; do
    [ -f "$file" ] && [ ! -L "$file" ] && [ -O "$file" ] ||
      fail "${file@Q} is not a regular file of yours (a link, a folder or another user's); remove it"
  done
}

# OUT may have appeared since the submission (checked right before the joined file replaces
# it): only a regular file of the user's is replaced.
check_out_replaceable() {
  local out=$1
  if [ -L "$out" ] || { [ -e "$out" ] && { [ ! -f "$out" ] || [ ! -O "$out" ]; }; }; then
    fail "not joining: ${out@Q} appeared and is not a regular file of yours; parts kept"
  fi
}

# Frames (video packets) in a video file; fails when the file cannot be read.
frame_count() {
  ffprobe -v error -select_streams v:0 -count_packets -show_entries stream=nb_read_packets -of csv=p=0 "$1"
}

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

# --run-join PARTS_DIR OUT JOIN_LOG FRAME_COUNTS SELF SBATCH_TEXT [VIDEO OPTIONS]: the join job.
# FRAME_COUNTS lists each part's frame count, separated by commas; SELF, SBATCH_TEXT and the
# video options make the command that renders a bad part again.
run_join() {
  local dir=$1 log=$3 counts=$4
  out=$2 self=$5 sbatch_text=$6
  shift 6
  video=("$@")
  local part_frames
  IFS=, read -r -a part_frames <<<"$counts"
  parts=${#part_frames[@]}
  local k frames=0 missing=() bad=()
  for ((k = 0; k < parts; k++)); do
    frames=$((frames + part_frames[k]))
  done
  check_parts_folder "$dir"
  for ((k = 0; k < parts; k++)); do
    [ -f "$(part_file "$dir" "$k")" ] || missing+=("$k")
  done
  [ ${#missing[@]} -eq 0 ] ||
    fail "not joining: part ${missing[*]} missing in $dir; render with: $(retry_command "$(IFS=,; echo "${missing[*]}")")"
  # A part with the wrong frame count (a task cut short, a file damaged since) is moved aside,
  # so that it counts as missing and its task renders it again.
  local part count
  for ((k = 0; k < parts; k++)); do
    part=$(part_file "$dir" "$k")
    count=$(frame_count "$part") || count=unreadable
    [ "$count" = "${part_frames[k]}" ] && continue
    bad+=("$k")
    mv -f -T -- "$part" "$dir/bad_$(basename -- "$part")" || fail "cannot move the bad part $part aside"
    echo "$me: part $k holds $count frames instead of ${part_frames[k]}; moved aside to $dir/bad_$(basename -- "$part")" >&2
  done
  [ ${#bad[@]} -eq 0 ] ||
    fail "not joining: part ${bad[*]} bad; render again with: $(retry_command "$(IFS=,; echo "${bad[*]}")")"

  # The list and the joined file under random names that nobody else can have made; the joined
  # file lies beside OUT with OUT's extension (ffmpeg picks the container by it), and is
  # renamed to OUT once complete.
  local name=${out##*/} ext=mp4
  [[ $name == ?*.* ]] && ext=${name##*.}
  list="" joining=""
  trap 'rm -f -- ${list:+"$list"} ${joining:+"$joining"}' EXIT
  trap 'exit 129' HUP
  trap 'exit 130' INT
  trap 'exit 143' TERM
  list=$(mktemp -- "$dir/.concat.XXXXXXXX") || fail "cannot write a list in $dir"
  joining=$(mktemp --suffix=".$ext" -- "${out%/*}/.$name.XXXXXXXX") || fail "cannot write beside $out"
  for ((k = 0; k < parts; k++)); do
    printf "file '%s'\n" "$(basename "$(part_file "$dir" "$k")")"
  done >"$list"
  ffmpeg -hide_banner -nostdin -loglevel error -y -f concat -safe 0 -i "$list" -c copy -strict -2 \
    -movflags +faststart "$joining" || fail "ffmpeg could not join the parts; parts kept"
  count=$(frame_count "$joining") || fail "cannot read back the joined file; parts kept"
  [ "$count" = "$frames" ] || fail "the joined file holds $count frames instead of $frames; parts kept"
  # mktemp made it readable by the user alone; OUT gets the modes of any new file.
  chmod -- "$(printf '%o' $((0666 & ~$(umask))))" "$joining" || fail "cannot set the modes of $joining"
  check_out_replaceable "$out"
  mv -f -T -- "$joining" "$out" || fail "cannot write $out; parts kept"
  joining=""
  echo "$me: joined $parts parts into $out ($frames frames)"
  rm -f -- "$dir"/part_*.mp4 "$dir"/task_*.log "$list" "$dir/plan"
  rmdir -- "$dir" 2>/dev/null || echo "$me: '$dir' is not empty; left in place"
  rm -f -- "$log"
}

case ${1:-} in
  --run-part) shift; run_part "$@"; exit ;;
  --run-join) shift; run_join "$@"; exit ;;
esac

# Submission: the command line, with introtool's rules (each option at most once, a value
# taken as it stands, '--help' anywhere before '--', '--' ending the options).
declare -A given=()
out=""
out_given=false
take_output() {
  ! $out_given || usage_error "one output file only (${out@Q} and ${1@Q})"
  out=$1
  out_given=true
}
while [ $# -gt 0 ]; do
  case $1 in
    --help | -h) print_help; exit 0 ;;
    --wait)
      [ -z "${given[$1]+set}" ] || usage_error "$1 given twice"
      given[$1]=""
      shift ;;
    --parts | --tasks | --sbatch | --fps | --size | --from | --to)
      [ $# -ge 2 ] || usage_error "$1 needs a value"
      [ -z "${given[$1]+set}" ] || usage_error "$1 given twice"
      given[$1]=$2
      shift 2 ;;
    --)
      shift
      for arg; do take_output "$arg"; done
      break ;;
    -?*) usage_error "unknown option ${1@Q}" ;;
    *) take_output "$1"; shift ;;
  esac
done
$out_given || usage_error "no output file"
[ -n "${given[--parts]+set}" ] || usage_error "--parts N is needed"
parts=${given[--parts]}
[[ $parts =~ ^[1-9][0-9]{0,5}$ ]] || usage_error "--parts wants a whole number from 1 to 999999, not ${parts@Q}"
tasks=${given[--tasks]-0-$((parts - 1))}
[[ $tasks =~ ^[0-9]+(-[0-9]+)?(,[0-9]+(-[0-9]+)?)*$ ]] ||
  usage_error "--tasks wants a list such as 2 or 1,3 or 0-3, not ${tasks@Q}"
IFS=, read -r -a ranges <<<"$tasks"
for range in "${ranges[@]}"; do
  first=${range%-*} last=${range#*-}
  for id in "$first" "$last"; do
    [[ $id =~ ^[0-9]{1,6}$ ]] && ((10#$id < parts)) ||
      usage_error "--tasks names task $id, but the tasks are 0 to $((parts - 1))"
  done
  ((10#$first <= 10#$last)) || usage_error "--tasks names the range $range, which runs backwards"
done
sbatch_text=${given[--sbatch]-}
# Options for sbatch, split at white space (newlines too) only: no quoting, globbing or
# substitution.
read -r -d '' -a sbatch_options <<<"$sbatch_text" || true
wait_for_end=false
[ -z "${given[--wait]+set}" ] || wait_for_end=true
# In one order, so that the same capture is recognised however its options were written.
video=()
for option in --fps --size --from --to; do
  [ -z "${given[$option]+set}" ] || video+=("$option" "${given[$option]}")
done

# OUT as an absolute name, exactly as given (a command substitution would drop trailing
# newlines).
name=${out##*/}
[ -n "$name" ] || usage_error "${out@Q} is a folder, not an output file"
out_dir=.
[[ $out != */* ]] || out_dir=${out%/*}
[[ $out != /* ]] || out_dir=/${out_dir#/}
[ -d "$out_dir" ] || fail "no folder ${out_dir@Q} for the output"
[[ $out_dir == /* ]] || out_dir=./$out_dir
out_dir=$(cd -- "$out_dir" && pwd && echo .)
out_dir=${out_dir%$'\n.'}
out=${out_dir%/}/$name
# Slurm's job records are read line by line, and a backslash in a file name pattern of sbatch
# turns off its '%' fields (the tasks would find no log file and fail).
[[ $out != *[[:cntrl:]]* ]] || usage_error "the output ${out@Q} holds a control character"
[[ $out != *\\* ]] || usage_error "the output ${out@Q} holds a backslash, which sbatch's file names cannot"
# The join writes its temporary file beside OUT under a name 14 bytes longer.
name_max=$(getconf NAME_MAX "$out_dir" 2>/dev/null) || name_max=255
name_bytes=$(LC_ALL=C; echo ${#name})
((name_bytes + 14 <= name_max)) ||
  usage_error "the output's name ${name@Q} is too long: the join needs a name 14 bytes longer beside it"
[ ! -e "$out" ] && [ ! -L "$out" ] || fail "${out@Q} exists already; remove it or choose another name"

repo=$(cd "$(dirname "$0")/.." && pwd)
self="$repo/scripts/$(basename "$0")"
introtool=${INTROTOOL:-$repo/build/tools/introtool}
[ -x "$introtool" ] || fail "no introtool at ${introtool@Q} (build it with scripts/build.sh, or set INTROTOOL)"
[[ $introtool == /* ]] || introtool="$PWD/$introtool"
for tool in sbatch scontrol; do
  command -v "$tool" >/dev/null || fail "'$tool' not found: this needs a Slurm client"
done

# introtool checks the video options and computes the parts from its own frame plan; its
# refusal is one line of its own, and its exit code ours.
plan=$("$introtool" video --list-parts "$parts" "${video[@]}" -- "$out") || exit
counts=()
while read -r _ first_frame end_frame; do
  counts+=($((end_frame - first_frame)))
done <<<"$plan"
[ ${#counts[@]} -eq "$parts" ] || fail "introtool listed ${#counts[@]} parts instead of $parts"
frames=0
for count in "${counts[@]}"; do frames=$((frames + count)); done

# The parts folder is made here, or is one made before for the same capture: it remembers in
# its file 'plan' which capture its parts belong to.
dir="$out.parts"
if ! mkdir -- "$dir" 2>/dev/null; then
  [ -e "$dir" ] || [ -L "$dir" ] || fail "cannot create the parts folder ${dir@Q}"
  check_parts_folder "$dir"
fi
record=$(printf '%s\n' "introtool video --parts $parts" "${video[@]}" "$plan")
if [ -f "$dir/plan" ]; then
  [ "$(cat -- "$dir/plan")" = "$record" ] ||
    fail "${dir@Q} holds parts of another capture (see its file 'plan'); remove it or choose another name"
else
  (set -C && printf '%s\n' "$record" >"$dir/plan") || fail "cannot write ${dir@Q}/plan"
fi

# Job names are shown in Slurm's records, which --wait reads field by field: letters, digits
# and . _ - only.
job_name="capture-${name//[^A-Za-z0-9._-]/_}"
join_log="$out.join.log"
# In sbatch's file name patterns, %% stands for one %.
array_id=$(sbatch --parsable --job-name="$job_name" "${sbatch_options[@]}" --array="$tasks" \
  --output="${dir//%/%%}/task_%a.log" "$self" --run-part "$introtool" "$parts" "$dir" "${video[@]}") ||
  fail "sbatch refused the render tasks"
array_id=${array_id%%;*}
join_id=$(sbatch --parsable --job-name="$job_name-join" "${sbatch_options[@]}" \
  --dependency="afterok:$array_id" --kill-on-invalid-dep=yes --output="${join_log//%/%%}" \
  "$self" --run-join "$dir" "$out" "$join_log" "$(IFS=,; echo "${counts[*]}")" "$self" "$sbatch_text" \
  "${video[@]}") || {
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
if [ ${#missing[@]} -gt 0 ]; then
  echo "$me: no $out; to render the missing parts and join them, run:" >&2
  echo "  $(retry_command "$(IFS=,; echo "${missing[*]}")")" >&2
else
  echo "$me: no $out; every part is complete: once the join's fault is mended, join them with:" >&2
  echo "  $(retry_command "")" >&2
fi
exit 1
