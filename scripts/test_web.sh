#!/usr/bin/env bash
# Builds the web site and runs the browser tests: headless Chromium driven by playwright-core
# (installed from the npm registry by `npm ci`) against the site served on loopback. The frame
# test compares with `introtool frame`, and the song test with the golden digests that the
# native build writes, so build/ must hold a native build with its tests (scripts/build.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
[ -x build/tools/introtool ] || { echo "test_web: build/tools/introtool is missing; run scripts/build.sh" >&2; exit 1; }
cmake --build build --target song_digest_golden >/dev/null ||
  { echo "test_web: build/ cannot write the golden digests; configure it with SHOW_TESTS=ON (scripts/build.sh)" >&2; exit 1; }
scripts/build_web.sh build-web
cd web
npm ci --no-audit --no-fund --loglevel=error
SITE=../build-web/site INTROTOOL=../build/tools/introtool SONG_DIGESTS=../build/tests/song/song_digest.json \
  node --test tests/
