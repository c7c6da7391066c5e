#!/usr/bin/env bash
# Installs the Debian packages that the Windows build and its tests under Wine need, when any
# is missing: the mingw-w64 cross compiler, Wine, dpkg-dev (apt-get source, for SDL2's source),
# PulseAudio (a sound device for Wine without a sound card) and zip (for scripts/release.sh).
set -euo pipefail
packages=(g++-mingw-w64-x86-64-posix wine wine64 dpkg-dev pulseaudio zip)
exec "$(dirname "$0")/apt_install.sh" --no-install-recommends "${packages[@]}"
