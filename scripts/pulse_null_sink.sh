#!/usr/bin/env bash
# A private PulseAudio server with one null sink, for tests that need a real sound server on a
# machine without a sound card: it plays to nowhere, but at the pace of a real device.
#
#   scripts/pulse_null_sink.sh start DIR   starts the server with its socket, state and PID
#                                          file in DIR and prints the PULSE_SERVER value for
#                                          clients (unix:DIR/native)
#   scripts/pulse_null_sink.sh stop DIR    stops that server, by the PID recorded in DIR
#
# Each DIR is a server of its own, so tests can run side by side; nothing outside DIR is used.
set -euo pipefail
usage() { echo "usage: $0 start|stop DIR" >&2; exit 2; }
[ $# -eq 2 ] || usage
dir=$2

case $1 in
  start)
    command -v pulseaudio >/dev/null || { echo "pulse_null_sink: pulseaudio is not installed" >&2; exit 1; }
    mkdir -p "$dir"
    dir=$(cd "$dir" && pwd)
    # A Unix socket path must fit in 108 bytes.
    [ ${#dir} -le 90 ] || { echo "pulse_null_sink: '$dir' is too long a path for the socket" >&2; exit 1; }
    export HOME=$dir XDG_RUNTIME_DIR=$dir PULSE_RUNTIME_PATH=$dir PULSE_STATE_PATH=$dir XDG_CONFIG_HOME=$dir
    # High and, where allowed (as root), real-time priority: the sink keeps pace on a busy machine.
    pulseaudio --daemonize=no --exit-idle-time=-1 -n --disallow-exit --disallow-module-loading \
      --high-priority=yes --realtime=yes \
      --load="module-null-sink sink_name=null" \
      --load="module-native-protocol-unix auth-anonymous=1 socket=$dir/native" \
      --log-target=file:"$dir/log" </dev/null >/dev/null 2>&1 &
    echo $! > "$dir/server.pid"
    for _ in $(seq 1 100); do
      if [ -S "$dir/native" ] && PULSE_SERVER=unix:$dir/native pactl info >/dev/null 2>&1; then
        echo "unix:$dir/native"
        exit 0
      fi
      kill -0 "$(cat "$dir/server.pid")" 2>/dev/null || break
      sleep 0.1
    done
    echo "pulse_null_sink: the server did not start (see $dir/log)" >&2
    kill "$(cat "$dir/server.pid")" 2>/dev/null || true
    exit 1
    ;;
  stop)
    [ -f "$dir/server.pid" ] || exit 0
    pid=$(cat "$dir/server.pid")
    if kill "$pid" 2>/dev/null; then
      for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
      kill -9 "$pid" 2>/dev/null || true
    fi
    rm -f "$dir/server.pid"
    ;;
  *) usage ;;
esac
