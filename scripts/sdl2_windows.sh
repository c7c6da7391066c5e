#!/usr/bin/env bash
# Builds SDL2 for Windows (static, mingw-w64) from Debian's own source package of the SDL2
# version that the Linux build uses, and installs it into DIR/sdl2 (default build-win/sdl2).
# The result is kept: a later run with the same version does nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
dir=$(realpath -m "${1:-build-win}")
version=$(dpkg-query -W -f='${source:Version}' libsdl2-dev)
# The build's mark: SDL2's version, and that its files name no path of this machine.
mark="$version, prefix-mapped"
prefix=$dir/sdl2
[ "$(cat "$prefix/version" 2>/dev/null)" = "$mark" ] && exit 0

# apt-get source needs a deb-src line for Debian's archive.
if [ -z "$(apt-cache showsrc libsdl2 2>/dev/null)" ]; then
  line="Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg"
  if [ "$(id -u)" -ne 0 ]; then
    echo "SDL2's source needs a deb-src entry; as root, put this into /etc/apt/sources.list.d/debian-src.sources and run apt-get update:" >&2
    echo "$line" >&2
    exit 1
  fi
  echo "$line" > /etc/apt/sources.list.d/debian-src.sources
  apt-get update -qq
fi

work=$dir/sdl2-build
rm -rf "$work" "$prefix"
mkdir -p "$work"
echo "Building SDL2 $version for Windows (a few minutes, once)" >&2
(cd "$work" && apt-get source -qq "libsdl2=$version" >/dev/null 2>&1) || {
  echo "apt-get source libsdl2=$version failed" >&2
  exit 1
}
src=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'libsdl2-*' | head -n1)
cmake -S "$src" -B "$work/build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DSDL_STATIC=ON -DSDL_SHARED=OFF -DSDL_TEST=OFF \
  -DCMAKE_C_FLAGS="-ffile-prefix-map=$src/=SDL2/ -ffile-prefix-map=$work/build/=" >/dev/null
cmake --build "$work/build" -j"$(nproc)" >/dev/null
cmake --install "$work/build" >/dev/null
echo "$mark" > "$prefix/version"
rm -rf "$work"
