#!/usr/bin/env bash
# Another X client destroys the show's window at the worst moment: after the show has checked
# that the window is there and right before SDL creates the GL context, which reads the window's
# attributes without checking that the read succeeded. gdb stops the show at that point, another
# client sends the destroy and a second later the show goes on. It must end with its one line
# and exit 1, never by a signal.
#   window_race_test.sh INTRO
set -uo pipefail
intro=$1
tmp=$(mktemp -d)
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; echo "--- gdb:"; cat "$tmp/gdb.log"; echo "--- show's stderr:"; cat "$tmp/stderr"; exit 1; }

Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$tmp/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$tmp/display" ] && break; sleep 0.1; done
[ -s "$tmp/display" ] || fail "Xvfb did not start"
export DISPLAY=:$(cat "$tmp/display") SDL_AUDIODRIVER=dummy

# Skipped (77) where this machine does not let gdb run a program (no ptrace in a container).
if ! gdb -q -batch -ex run --args true 2>&1 | grep -q "exited normally"; then
  echo "skipped: gdb cannot run a program here"
  exit 77
fi

# While the show holds other clients off, xdotool waits; its destroy then comes after the context.
cat >"$tmp/commands" <<COMMANDS
set pagination off
set confirm off
set breakpoint pending on
break SDL_GL_CreateContext
run 2>$tmp/stderr
shell (timeout 60 xdotool search --onlyvisible --class intro windowclose >/dev/null 2>&1 &)
shell sleep 1
continue
COMMANDS
timeout 600 gdb -q -batch -x "$tmp/commands" "$intro" >"$tmp/gdb.log" 2>&1
grep -q "Breakpoint 1, .*SDL_GL_CreateContext" "$tmp/gdb.log" || fail "the show never reached SDL_GL_CreateContext"
grep -q "received signal" "$tmp/gdb.log" && fail "the show was ended by a signal"
grep -q "exited with code 01\]" "$tmp/gdb.log" || fail "the show did not exit with 1"
[ "$(cat "$tmp/stderr")" = "intro: the window was closed by another program" ] || fail "not the one line expected"
echo "ended with its one line and exit 1"
