#!/usr/bin/env bash
# Builds everything and runs the whole test suite: the normal build, the web build in headless
# Chromium, then the CPU tests under AddressSanitizer + UndefinedBehaviorSanitizer, the threaded
# tests under ThreadSanitizer, the Windows build under Wine, and the release files made from
# those builds.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
jobs=$(nproc)

scripts/build.sh build -DSHOW_TESTS=ON -DSHOW_BENCHMARKS=ON
(cd build && ctest --output-on-failure -LE release -j"$jobs")

# The web build in headless Chromium.
scripts/test_web.sh

SHOW_TARGETS=sanitize_tests scripts/build.sh build-asan -DSHOW_SANITIZE=address,undefined
(cd build-asan && ctest --output-on-failure -L cpu -j"$jobs")

SHOW_TARGETS=sanitize_tests scripts/build.sh build-tsan -DSHOW_SANITIZE=thread
(cd build-tsan && ctest --output-on-failure -L threads -j"$jobs")

# Windows: the cross build, its CPU suites (the whole song's golden digest included) under Wine,
# intro.exe's imports and exports, and the show end to end under Wine.
scripts/build_windows.sh build-win
(cd build-win && ctest --output-on-failure -L 'cpu|threads|windows|wine_e2e' -j"$jobs")

# The release files, from the builds above (scripts/release.sh brings them up to date and reuses
# them), into build/release, and their tests.
scripts/release.sh --dirty --out build/release
(cd build && ctest --output-on-failure -L release -j"$jobs")
