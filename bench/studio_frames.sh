#!/usr/bin/env bash
# Runs the studio's frame benchmark (frames per second at 480x270, grid shown and hidden) under
# its own Xvfb, with a silent sound device.
#   bench/studio_frames.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
SDL_AUDIODRIVER=dummy exec xvfb-run -a -s "-screen 0 1280x1000x24" "$build/bench/studio_frames"
