#!/usr/bin/env bash
# Installs the Debian packages that the Windows build and its tests under Wine need, when any
# is missing: the mingw-w64 cross compiler, Wine, dpkg-dev (apt-get source, for SDL2's source),
# PulseAudio (a sound device for Wine without a sound card) and zip (for scripts/release.sh).
set -euo pipefail
packages=(g++-mingw-w64-x86-64-posix wine wine64 dpkg-dev pulseaudio zip)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages; run: sudo apt-get update && sudo apt-get install -y --no-install-recommends ${missing[*]}" >&2
  exit 1
fi
echo "Installing: ${missing[*]}" >&2
apt-get update -qq
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
