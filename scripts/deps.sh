#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, when any is missing.
#   scripts/deps.sh          everything: the show, its tools, the tests, the benchmarks, the web
#                            and Windows builds
#   scripts/deps.sh show     only what building and running the show and introtool need
# Without apt-get or dpkg (another distribution) it names the packages and goes on, so that the
# build itself finds out whether their equivalents are there.
set -euo pipefail
show_packages=(cmake g++ make pkg-config libsdl2-dev libgl-dev libegl-dev libpng-dev libsndfile1-dev libimgui-dev
  libfreetype-dev fonts-dejavu-core xvfb xauth)
test_packages=(libgtest-dev libbenchmark-dev glslang-tools xdotool gdb ffmpeg sox imagemagick libx11-dev
  pulseaudio pulseaudio-utils slurmctld slurmd slurm-client emscripten spirv-cross chromium python3
  lintian flac dpkg-dev zip unzip apt-file)
group=${1:-all}
case $group in
  show) packages=("${show_packages[@]}") ;;
  all) packages=("${show_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: scripts/deps.sh [show]" >&2; exit 2 ;;
esac
if ! command -v dpkg-query >/dev/null || ! command -v apt-get >/dev/null; then
  extra=""
  [ "$group" = all ] && extra=" nodejs npm, and for the Windows build those in scripts/deps_windows.sh"
  echo "scripts/deps.sh: no apt-get or dpkg here; this needs these Debian packages or their" \
    "equivalents: ${packages[*]}$extra" >&2
  exit 0
fi
if [ "$group" = all ]; then
  # The Windows build and its tests under Wine: their own list, installed without recommends.
  "$(dirname "$0")/deps_windows.sh"
fi
if [ "$group" = all ]; then
  # Node.js and npm drive the browser tests; any installation on PATH will do (Debian's otherwise).
  command -v node >/dev/null || packages+=(nodejs)
  command -v npm >/dev/null || packages+=(npm)
fi
exec "$(dirname "$0")/apt_install.sh" "${packages[@]}"
