#!/usr/bin/env bash
# Times introtool studio from saving an edited shader to its new picture on the screen, under
# its own Xvfb: the studio plays from copies of the keys file and the shader, paused at a row,
# and each save swaps the shader between its own text and an edit that changes the picture.
# Prints one time per save; the screen is read with ImageMagick's import every few ms.
#   bench/studio_reload.sh [BUILD_DIR] [SAVES] [SIZE]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
saves=${2:-5}
size=${3:-480x270}
if [ -z "${STUDIO_RELOAD_IN_XVFB:-}" ]; then
  STUDIO_RELOAD_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x720x24" "$0" "$build" "$saves" "$size"
fi
dir=$(mktemp -d)
studio=
cleanup() { [ -n "$studio" ] && kill "$studio" 2>/dev/null; rm -rf "$dir"; }
trap cleanup EXIT
cp tracks/keys.txt visuals/shader.glsl "$dir/"
original=$(cat "$dir/shader.glsl")
edited=${original/return atan(col \* lit \* fog \* COLOR_FADE);/return atan(col * lit * fog * COLOR_FADE).bgr;}
[ "$edited" != "$original" ] || { echo "studio_reload: the edit does not apply to visuals/shader.glsl" >&2; exit 1; }

SDL_AUDIODRIVER=dummy "$build/tools/introtool" studio --keys "$dir/keys.txt" --shader "$dir/shader.glsl" \
  --size "$size" --row 402 --paused 2>/dev/null &
studio=$!
window=
for _ in $(seq 600); do
  window=$(xdotool search --name '^studio: ' 2>/dev/null | head -1) && [ -n "$window" ] && break
  sleep 0.2
done
[ -n "$window" ] || { echo "studio_reload: no studio window" >&2; exit 1; }
xdotool key --window "$window" Tab  # the grid hidden: the picture fills the window
picture() { import -window "$window" rgb:- 2>/dev/null | md5sum; }
# The first picture: wait until it holds still.
last=$(picture)
while sleep 1; now=$(picture); [ "$now" != "$last" ]; do last=$now; done

for i in $(seq "$saves"); do
  if [ $((i % 2)) = 1 ]; then text=$edited; else text=$original; fi
  printf '%s\n' "$text" > "$dir/shader.new"
  start=$(date +%s.%N)
  mv "$dir/shader.new" "$dir/shader.glsl"
  while now=$(picture); [ "$now" = "$last" ]; do sleep 0.01; done
  end=$(date +%s.%N)
  last=$now
  echo "save $i: new picture after $(echo "$end - $start" | bc) s"
  sleep 1
done
