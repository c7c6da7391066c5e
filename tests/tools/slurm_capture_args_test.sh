#!/usr/bin/env bash
# scripts/slurm_capture.sh's command line and its checks before it submits anything, with
# stand-ins for sbatch and scancel that record their arguments: which lines are refused, each in
# one line naming the fault; which parts folders are trusted; and what reaches sbatch.
#   slurm_capture_args_test.sh INTROTOOL CAPTURE_SCRIPT
set -euo pipefail
export INTROTOOL=$1
capture=$2

fixture=$(mktemp -d /tmp/slurm_capture_args_test.XXXXXX)
trap 'rm -rf -- "$fixture"' EXIT
mkdir -p "$fixture/bin" "$fixture/work/sub" "$fixture/elsewhere"
# sbatch: each call's own options (those before the batch script), one per line, then a line
# '--end--'; job ids from 101.
cat >"$fixture/bin/sbatch" <<SH
#!/bin/sh
for arg; do case \$arg in -*) echo "\$arg" ;; *) break ;; esac; done >>"$fixture/sbatch.calls"
echo --end-- >>"$fixture/sbatch.calls"
echo \$((100 + \$(grep -c -- '^--end--\$' "$fixture/sbatch.calls")))
SH
printf '#!/bin/sh\nexit 0\n' >"$fixture/bin/scancel"
printf '#!/bin/sh\nexit 1\n' >"$fixture/bin/scontrol"
chmod +x "$fixture/bin"/*
export PATH="$fixture/bin:$PATH"
cd "$fixture/work"

failures=0
fault() { echo "FAIL: $1" >&2; failures=$((failures + 1)); }

# expect CODE TEXT ARGS...: the script ends with CODE, and with a refusal (CODE not 0) writes
# exactly one line on stderr, holding TEXT; with CODE 0 it writes nothing on stderr and TEXT
# on stdout.
expect() {
  local code=$1 text=$2 got=0
  shift 2
  "$capture" "$@" >"$fixture/out" 2>"$fixture/err" || got=$?
  local shown=$* stream=$fixture/err
  [ "$code" -ne 0 ] || stream=$fixture/out
  if [ $got -ne "$code" ]; then
    fault "${shown@Q}: exit $got instead of $code: $(head -c 300 "$fixture/err")"
  elif ! grep -qF -- "$text" "$stream"; then
    fault "${shown@Q}: no ${text@Q} in: $(head -c 300 "$stream")"
  elif [ "$code" -ne 0 ] && [ "$(wc -l <"$fixture/err")" -ne 1 ]; then
    fault "${shown@Q}: the refusal is not one line: $(cat "$fixture/err")"
  elif [ "$code" -eq 0 ] && [ -s "$fixture/err" ]; then
    fault "${shown@Q}: accepted with messages: $(cat "$fixture/err")"
  else
    echo "ok: ${shown@Q} -> $code"
  fi
}

video=(--fps 30 --to 1)
long_name=$(printf 'n%.0s' {1..245}).mp4

# Help, anywhere before '--'.
expect 0 "usage:" --parts 2 --fps 30 --help x.mp4
expect 0 "usage:" --parts 2 x.mp4 -h
# Each option once.
expect 2 "--parts given twice" --parts 2 --parts 2 x.mp4
expect 2 "--tasks given twice" --parts 4 --tasks 1 --tasks 1 x.mp4
expect 2 "--sbatch given twice" --parts 2 --sbatch --time=1 --sbatch --time=2 x.mp4
expect 2 "--wait given twice" --parts 2 --wait --wait x.mp4
expect 2 "--fps given twice" --parts 2 --fps 30 --fps 30 x.mp4
# Strict numbers and lists.
expect 2 "--parts wants a whole number from 1 to 999999, not '0'" --parts 0 x.mp4
expect 2 "not '1e3'" --parts 1e3 x.mp4
expect 2 "not '+2'" --parts +2 x.mp4
expect 2 "not '99999999999999999999'" --parts 99999999999999999999 x.mp4
expect 2 "not \$'2\\n'" --parts $'2\n' x.mp4
expect 2 "the range 3-1, which runs backwards" --parts 4 --tasks 3-1 x.mp4
expect 2 "names task 18446744073709551617, but the tasks are 0 to 3" --parts 4 --tasks 18446744073709551617 x.mp4  # 2^64 + 1
expect 2 "names task 4, but the tasks are 0 to 3" --parts 4 --tasks 0,2-4 x.mp4
expect 2 "--tasks wants a list such as 2 or 1,3 or 0-3, not '1,'" --parts 4 --tasks 1, x.mp4
expect 2 "not \$'1\\n2'" --parts 4 --tasks $'1\n2' x.mp4
# Options and operands.
expect 2 "--parts N is needed" x.mp4
expect 2 "no output file" --parts 2
expect 2 "--fps needs a value" --parts 2 x.mp4 --fps
expect 2 "unknown option '--frames-dir'" --parts 2 --frames-dir sub x.mp4
expect 2 "unknown option '--part'" --parts 2 --part 0/2 x.mp4
expect 2 "one output file only ('a.mp4' and 'b.mp4')" --parts 2 a.mp4 b.mp4
expect 2 "unknown option \$'--x\\n'" --parts 2 $'--x\n' x.mp4
# Output names: kept exactly as given, and refused where Slurm or the join cannot carry them.
expect 2 "holds a control character" --parts 2 $'x.mp4\n'
expect 2 "holds a control character" --parts 2 $'a\tb.mp4'
expect 2 "holds a backslash" --parts 2 'a\b.mp4'
expect 2 "'sub/' is a folder" --parts 2 sub/
expect 2 "is too long" --parts 2 "$long_name"
expect 1 "no folder 'nowhere'" --parts 2 nowhere/x.mp4
# introtool judges the video options and the container.
expect 2 "introtool video:" --parts 2 --fps 0 x.mp4
expect 2 "introtool video:" --parts 2 x.txt
expect 2 "too few for 40 parts" --parts 40 "${video[@]}" x.mp4

# An output that exists, as a file or a dangling link.
touch exists.mp4
ln -s "$fixture/elsewhere/none.mp4" dangling.mp4
expect 1 "exists already" --parts 2 "${video[@]}" exists.mp4
expect 1 "exists already" --parts 2 "${video[@]}" dangling.mp4

# Parts folders that are not the user's own: a link to a folder, a folder holding a link (to a
# file the join must not write through), a folder holding a folder; as root, also a folder or a
# file of another user.
ln -s "$fixture/elsewhere" linked.mp4.parts
mkdir planted.mp4.parts nested.mp4.parts
ln -s "$fixture/elsewhere/target" planted.mp4.parts/parts.txt
mkdir nested.mp4.parts/sub
expect 1 "is not a folder of yours" --parts 2 "${video[@]}" linked.mp4
expect 1 "planted.mp4.parts/parts.txt' is not a regular file of yours" --parts 2 "${video[@]}" planted.mp4
expect 1 "nested.mp4.parts/sub' is not a regular file of yours" --parts 2 "${video[@]}" nested.mp4
if [ "$(id -u)" -eq 0 ]; then
  mkdir foreign.mp4.parts foreign_file.mp4.parts
  chown nobody foreign.mp4.parts
  touch foreign_file.mp4.parts/task_0.log
  chown nobody foreign_file.mp4.parts/task_0.log
  expect 1 "is not a folder of yours" --parts 2 "${video[@]}" foreign.mp4
  expect 1 "task_0.log' is not a regular file of yours" --parts 2 "${video[@]}" foreign_file.mp4
fi
[ ! -e "$fixture/elsewhere/target" ] || fault "a file was written through the planted link"
[ ! -s "$fixture/sbatch.calls" ] || fault "sbatch was called for a refused command line"

# Accepted: the same capture however its options are ordered; another capture into the same
# parts folder is refused.
expect 0 "render tasks: job 101" --parts 2 --fps 30 --size 64x36 --to 1 same.mp4
expect 0 "render tasks: job 103" --to 1 --size 64x36 --parts 2 --fps 30 same.mp4
expect 1 "holds parts of another capture" --parts 2 --fps 30 --size 64x36 --to 2 same.mp4

# What sbatch receives: the --sbatch options split at any white space, newlines included; '%'
# doubled in the log names; a job name of plain characters only.
rm -f "$fixture/sbatch.calls"
expect 0 "render tasks: job 101" --parts 2 --sbatch $'--time=10\n--comment=x\t--hold' "${video[@]}" 'a %a b.mp4'
calls=$(cat "$fixture/sbatch.calls")
for arg in --time=10 --comment=x --hold; do
  [ "$(grep -cx -- "$arg" <<<"$calls")" -eq 2 ] || fault "sbatch did not get $arg in both calls: $calls"
done
grep -qxF -- "--output=$fixture/work/a %%a b.mp4.parts/task_%a.log" <<<"$calls" ||
  fault "the tasks' log name is not escaped for sbatch: $calls"
grep -qxF -- "--output=$fixture/work/a %%a b.mp4.join.log" <<<"$calls" ||
  fault "the join's log name is not escaped for sbatch: $calls"
grep -qxF -- "--job-name=capture-a__a_b.mp4" <<<"$calls" || fault "the job name is not plain: $calls"

[ $failures -eq 0 ]
