#!/usr/bin/env bash
# Builds everything and runs the whole test suite: the normal build, the web build in headless
# Chromium, then the CPU tests under AddressSanitizer + UndefinedBehaviorSanitizer and the
# threaded tests under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
jobs=$(nproc)

scripts/build.sh build
(cd build && ctest --output-on-failure -j"$jobs")

# The web build in headless Chromium.
scripts/test_web.sh

SHOW_TARGETS=sanitize_tests scripts/build.sh build-asan -DSHOW_SANITIZE=address,undefined
(cd build-asan && ctest --output-on-failure -L cpu -j"$jobs")

SHOW_TARGETS=sanitize_tests scripts/build.sh build-tsan -DSHOW_SANITIZE=thread
(cd build-tsan && ctest --output-on-failure -L threads -j"$jobs")
