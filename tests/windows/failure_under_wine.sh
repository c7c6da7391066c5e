#!/usr/bin/env bash
# The show for Windows under Wine when it cannot start: without an OpenGL 4.3 compatibility
# context (Mesa offers 3.3 at most) it writes its one line to stderr and exits with 1 by itself,
# with no dialog waiting for a click.
#   failure_under_wine.sh INTRO.EXE WINE_PREFIX
set -uo pipefail
exe=$1 prefix=$2
here=$(cd "$(dirname "$0")" && pwd)
"$here/../../scripts/wine_prefix.sh" "$prefix" || exit 1
export WINEPREFIX=$(realpath -m "$prefix") WINEDEBUG=-all
export WINEDLLOVERRIDES="winealsa.drv,winepulse.drv=d" MESA_GL_VERSION_OVERRIDE=3.3COMPAT
limit=240

tmp=$(mktemp -d)
xvfb_pid=
cleanup() {
  wineserver -w 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; echo "--- show's stderr:"; cat "$tmp/stderr" 2>/dev/null; exit 1; }

wineserver -w
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$tmp/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$tmp/display" ] && break; sleep 0.1; done
[ -s "$tmp/display" ] || fail "Xvfb did not start"
export DISPLAY=:$(cat "$tmp/display")

timeout "$limit" wine "$exe" 2>"$tmp/stderr"
code=$?
if [ "$code" -eq 124 ]; then
  wineserver -k 2>/dev/null
  fail "still running after ${limit} s (waiting on a dialog?)"
fi
[ "$code" -eq 1 ] || fail "exit code $code"
tr -d '\r' <"$tmp/stderr" >"$tmp/lines"
[ "$(grep -c '^intro: no OpenGL 4.3 compatibility context' "$tmp/lines")" -eq 1 ] ||
  fail "no single line about the missing OpenGL 4.3 context"
echo PASS
