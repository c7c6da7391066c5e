#!/usr/bin/env bash
# Builds the show for 64-bit Windows with mingw-w64 into build-win/ (or the folder given as $1):
# intro.exe and the CPU test suites. SDL2 is built once from Debian's source package
# (scripts/sdl2_windows.sh); the credit glyphs, the keyframe block and the song's tables come from the
# Linux build's glyphgen, keysgen and songgen.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$(realpath -m "${1:-build-win}")
scripts/deps.sh
scripts/sdl2_windows.sh "$dir"
SHOW_TARGETS="glyphgen keysgen songgen" scripts/build.sh build
cmake -S . -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_PREFIX_PATH="$dir/sdl2" -DSHOW_HOST_GLYPHGEN="$PWD/build/visuals/glyphgen" \
  -DSHOW_HOST_KEYSGEN="$PWD/build/tracks/keysgen" -DSHOW_HOST_SONGGEN="$PWD/build/synth/songgen" >/dev/null
cmake --build "$dir" -j"$(nproc)"
