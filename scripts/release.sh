#!/usr/bin/env bash
# Builds a release of the show into dist/: the folder dist/intro/ and the same as dist/intro.zip,
# holding intro.exe (Windows, stripped), a 1920×1080 screenshot, the soundtrack as FLAC and a readme.
set -euo pipefail
cd "$(dirname "$0")/.."
row=${ROW:-402}  # the frame of the screenshot
scripts/build_windows.sh build-win
SHOW_TARGETS=introtool scripts/build.sh build

out=dist/intro
rm -rf "$out" dist/intro.zip
mkdir -p "$out"
x86_64-w64-mingw32-strip -o "$out/intro.exe" build-win/driver/intro.exe  # without debug information
echo "Rendering the screenshot (row $row) and the soundtrack" >&2
build/tools/introtool frame --row "$row" "$out/screenshot.png"
build/tools/introtool audio "$out/soundtrack.flac"
cat > "$out/readme.txt" <<'TEXT'
intro
=====

A real-time audiovisual show, about 110 seconds long: a raymarched, endlessly zooming
fractal landscape, drawn by one fragment shader in two passes, to a song that a software
synthesizer renders while the show plays. The music steers the light and the camera.

What it needs
-------------
- Windows 10 or 11 (64-bit), or Linux (build it from the source).
- A graphics card and driver with OpenGL 4.3.
- Sound is optional: without a sound device the show plays silently, in real time.

How to run it
-------------
Double-click intro.exe. The display switches to 1920x1080 for the show and back
afterwards. Escape ends the show at once; otherwise it ends with the song.

soundtrack.flac is the song on its own; screenshot.png is one frame of the show.

Credits
-------
morvetka & dulvar
TEXT
(cd dist && zip -qr intro.zip intro)
echo "dist/intro/ and dist/intro.zip are ready" >&2
