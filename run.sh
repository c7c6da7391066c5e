#!/usr/bin/env bash
# Builds the show if needed and runs it; with no display it runs under a virtual X server.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh show
SHOW_TARGETS=intro scripts/build.sh build -DSHOW_TESTS=OFF -DSHOW_BENCHMARKS=OFF
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: running the show under Xvfb (1920x1080)." >&2
  exec xvfb-run -a -s "-screen 0 1920x1080x24" build/driver/intro
fi
exec build/driver/intro
