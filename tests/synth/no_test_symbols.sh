#!/usr/bin/env bash
# The shipped programs hold no code made for tests: no symbol of theirs names "for_tests".
# Each program must hold its symbols (vx::render_rows), so that the check looks at something.
#   no_test_symbols.sh PROGRAM...
set -euo pipefail
status=0
for program in "$@"; do
  symbols=$(nm -C "$program")
  if ! grep -q 'vx::render_rows' <<<"$symbols"; then
    echo "$program: no symbol table to check" >&2
    status=1
  fi
  if grep -i 'for_tests' <<<"$symbols" >&2; then
    echo "$program: holds the test symbols above" >&2
    status=1
  fi
done
exit $status
