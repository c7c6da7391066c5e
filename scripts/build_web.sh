#!/usr/bin/env bash
# Builds the show for web browsers into a static site: build-web/site (or DIR/site for
# `build_web.sh DIR`). The site is index.html, its scripts, the WebAssembly module compiled by
# emscripten from the show's synthesizer and tracks sources, and the show's shader translated to
# GLSL ES 3.00 (glslang to SPIR-V, then SPIRV-Cross), and frame_steps.js, the order of a frame's
# draws, written from the C++ that the show follows. Any failing step fails the build.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build-web}
site=$out/site

for tool in cmake emcmake glslangValidator spirv-cross; do
  command -v "$tool" >/dev/null || { echo "build_web: $tool is missing; run scripts/deps.sh" >&2; exit 1; }
done
# Debian's emscripten finds its JavaScript optimiser's modules only through NODE_PATH.
export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs

# The credit glyphs (FreeType), the keyframe block and the song's tables are made at build time by native tools,
# as for the show.
cmake -S . -B "$out/native" -DCMAKE_BUILD_TYPE=Release -DSHOW_TESTS=OFF -DSHOW_BENCHMARKS=OFF >/dev/null
cmake --build "$out/native" -j"$(nproc)" --target credit_bitmaps keysgen songgen shader_print frame_steps_js >/dev/null

emcmake cmake -S web -B "$out/wasm" -DCREDIT_GLYPHS="$PWD/$out/native/visuals/credit_glyphs.cpp" \
  -DSHOW_HOST_KEYSGEN="$PWD/$out/native/tracks/keysgen" -DSHOW_HOST_SONGGEN="$PWD/$out/native/synth/songgen" >/dev/null
cmake --build "$out/wasm" -j"$(nproc)"

# The shader: the one GLSL 4.30 source as the show builds it (slot names in place), with its
# resolution constant made a pair of specialisation constants (ids 0 and 1; the page sets them
# per size), to SPIR-V and on to GLSL ES 3.00.
mkdir -p "$out/shader" "$site"
resolution='vec2(1920, 1080)'
"$out/native/visuals/shader_print" > "$out/shader/shader.glsl"
if [ "$(grep -cF "$resolution" "$out/shader/shader.glsl")" != 1 ]; then
  echo "build_web: visuals/shader.glsl must hold \"$resolution\" exactly once" >&2
  exit 1
fi
sed -e "s/vec2(1920, 1080)/vec2(resolution_width, resolution_height)/" \
    -e '/^#version 430/a layout(constant_id = 0) const float resolution_width = 1920.;\nlayout(constant_id = 1) const float resolution_height = 1080.;' \
    "$out/shader/shader.glsl" > "$out/shader/shader.frag"
glslangValidator -G --auto-map-locations -o "$out/shader/shader.spv" "$out/shader/shader.frag" >"$out/shader/glslang.log" ||
  { cat "$out/shader/glslang.log" >&2; echo "build_web: glslang rejects the shader" >&2; exit 1; }
spirv-cross --es --version 300 --output "$out/shader/shader.es.glsl" "$out/shader/shader.spv" ||
  { echo "build_web: SPIRV-Cross cannot translate the shader" >&2; exit 1; }

# The order of a frame's draws, as the show's C++ takes it.
"$out/native/visuals/frame_steps_js" > "$out/frame_steps.js"

cp web/page/index.html web/page/*.js "$out/frame_steps.js" "$out/wasm/show_web.wasm" "$out/shader/shader.es.glsl" "$site/"
echo "build_web: the site is in $site ($(du -sh "$site" | cut -f1))"
