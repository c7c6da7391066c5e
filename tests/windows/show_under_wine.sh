#!/usr/bin/env bash
# The show for Windows end to end under Wine on a 1920×1080 virtual X server: it presents the
# landscape (not black, not white, not the credit text) and exits with 0 soon after Escape.
# With "sound", Wine plays to a PulseAudio null sink of the test's own; with "no-sound", Wine's
# audio drivers are off and the show says in one line that it plays silently.
#   show_under_wine.sh INTRO.EXE WINE_PREFIX sound|no-sound
set -uo pipefail
exe=$1 prefix=$2 sound=$3
here=$(cd "$(dirname "$0")" && pwd)
"$here/../../scripts/wine_prefix.sh" "$prefix" || exit 1
export WINEPREFIX=$(realpath -m "$prefix") WINEDEBUG=-all
# The landscape is the third frame: the first is white, the second the scene of row 0, black.
start_limit=480   # s until the landscape shows: each frame takes seconds on a software renderer,
                  # minutes when other work shares the processor
escape_limit=300  # s from Escape to the exit: the frame being drawn is finished first

tmp=$(mktemp -d)
xvfb_pid= pulse_pid= show_pid=
cleanup() {
  if [ -n "$show_pid" ]; then kill "$show_pid" 2>/dev/null; wineserver -k 2>/dev/null; fi
  wineserver -w 2>/dev/null
  [ -n "$pulse_pid" ] && kill "$pulse_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; echo "--- show's stderr:"; cat "$tmp/stderr" 2>/dev/null; exit 1; }

wineserver -w  # no Wine process of an earlier run may keep another display
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$tmp/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$tmp/display" ] && break; sleep 0.1; done
[ -s "$tmp/display" ] || fail "Xvfb did not start"
export DISPLAY=:$(cat "$tmp/display")

if [ "$sound" = sound ]; then
  # A PulseAudio server of this test's own, with a null sink whose play position runs in real
  # time; Wine reaches it through the same runtime folder.
  export PULSE_RUNTIME_PATH=$tmp/pulse HOME=$tmp
  pulseaudio --daemonize=yes --exit-idle-time=-1 -n --load="module-null-sink sink_name=null" \
    --load=module-native-protocol-unix 2>/dev/null || fail "PulseAudio did not start"
  pulse_pid=$(cat "$PULSE_RUNTIME_PATH/pid")
else
  export WINEDLLOVERRIDES="winealsa.drv,winepulse.drv=d"
fi

# The screen: "black", "white", "gray" (white on black, as the credit text) or "picture".
look() {
  import -display "$DISPLAY" -window root "$tmp/screen.png" 2>/dev/null || { echo unreadable; return; }
  convert "$tmp/screen.png" -colorspace HSL -format '%[fx:mean.g] %[fx:mean.b]' info: |
    awk '{ if ($2 < 0.02) print "black"; else if ($2 > 0.98) print "white";
           else if ($1 < 0.05) print "gray"; else print "picture" }'
}

started=$(date +%s)
wine "$exe" 2>"$tmp/stderr" &
show_pid=$!
seen=
while kill -0 "$show_pid" 2>/dev/null && (( $(date +%s) - started < start_limit )); do
  seen=$(look)
  [ "$seen" = picture ] && break
  sleep 1
done
if [ "$seen" != picture ] && ! kill -0 "$show_pid" 2>/dev/null; then
  # The song ended before a third frame came: too slow a machine to see the landscape.
  wait "$show_pid"
  code=$?
  show_pid=
  [ "$code" -eq 0 ] || fail "exit code $code at the song's end"
  echo "SKIPPED: the song ended before the landscape showed (a frame takes minutes here)"
  exit 77
fi
[ "$seen" = picture ] || fail "no landscape within ${start_limit} s (last screen: ${seen:-none})"
cp "$tmp/screen.png" "${SHOW_SCREENSHOT:-/dev/null}" 2>/dev/null
echo "landscape after $(( $(date +%s) - started )) s"

xdotool key Escape
pressed=$(date +%s)
while kill -0 "$show_pid" 2>/dev/null && (( $(date +%s) - pressed < escape_limit )); do sleep 0.2; done
kill -0 "$show_pid" 2>/dev/null && fail "still running ${escape_limit} s after Escape"
wait "$show_pid"
code=$?
show_pid=
echo "Escape to exit: $(( $(date +%s) - pressed )) s"
[ "$code" -eq 0 ] || fail "exit code $code"

tr -d '\r' <"$tmp/stderr" >"$tmp/lines"  # the C runtime ends lines with CR LF
lines=$(grep -c '^intro: ' "$tmp/lines")
if [ "$sound" = sound ]; then
  [ "$lines" -eq 0 ] || fail "the show reported something with a sound device present"
else
  [ "$lines" -eq 1 ] && grep -q '^intro: no sound device (.*): the show plays silently\.$' "$tmp/lines" ||
    fail "no single line about the missing sound device"
fi
echo PASS
