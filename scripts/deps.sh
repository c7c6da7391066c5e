#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, when any is missing.
set -euo pipefail
# The Windows build and its tests under Wine: their own list, installed without recommends.
"$(dirname "$0")/deps_windows.sh"
packages=(cmake g++ make pkg-config libsdl2-dev libgl-dev libegl-dev libpng-dev libsndfile1-dev
  libfreetype-dev fonts-dejavu-core libgtest-dev libbenchmark-dev glslang-tools xvfb xauth
  xdotool ffmpeg sox imagemagick libx11-dev pulseaudio pulseaudio-utils
  slurmctld slurmd slurm-client emscripten spirv-cross chromium python3)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# Node.js and npm drive the browser tests; any installation on PATH will do (Debian's otherwise).
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages; run: sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
echo "Installing: ${missing[*]}" >&2
apt-get update -qq
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
