#!/bin/bash
# Renews every golden digest from the current sources: the song's (tests/song/song_digest.h), the
# keyframe block's (tests/tracks/keys_digest.h) and the frames' (tests/visuals/frame_digest.h).
# Builds the tests that pin them into BUILD_DIR (default build/, configured with SHOW_TESTS=ON),
# runs each, and writes the values it reports into its header. For each value that changed it
# prints the old and the new value and, for a frame, the largest difference of a pixel channel
# (0-255) between the frame as pinned (rendered from the keys file and the shader of the commit
# that last renewed the frame digests) and the frame now.
#
#   scripts/renew_digests.sh [BUILD_DIR]
#
# Exit code 0 when every digest is current (renewed or unchanged), 1 when a test fails for
# another reason than its digest, 2 on a bad argument, 3 when the sources do not build (say, a
# synth/song.txt the song check refuses): one line with the build's first error, its whole
# output kept in BUILD_DIR/renew_digests_build.log.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
if [[ $# -gt 1 || ${1:-} == -* ]]; then
  echo "usage: scripts/renew_digests.sh [BUILD_DIR]" >&2
  exit 2
fi
build=$(realpath -m "${1:-$root/build}")
if [[ ! -f $build/CMakeCache.txt ]]; then
  echo "renew_digests: $build is not a configured build (scripts/build.sh $build -DSHOW_TESTS=ON)" >&2
  exit 2
fi
build_log=$build/renew_digests_build.log
if ! cmake --build "$build" --target song_render_test tracks_tests frame_digest_test introtool -- -j"$(nproc)" \
     >"$build_log" 2>&1; then
  # The first line that names a file's line (the song check's FILE:LINE:, a compiler's) or an error.
  first=$(grep -m1 -E '^[^ ]+:[0-9]+:|[Ee]rror' "$build_log" || true)
  echo "renew_digests: the sources do not build${first:+: $first} (all of it: $build_log)" >&2
  exit 3
fi
rm -f "$build_log"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Frames as frame_digest_test draws them: llvmpipe held to SSE4.1 code, no window.
export SDL_VIDEODRIVER=offscreen GALLIUM_OVERRIDE_CPU_CAPS=sse4.1

# The largest channel difference between frame ROW PASS as pinned and as now, or "unknown".
pixel_difference() {
  local row=$1 pass=$2 pinned
  pinned=$(git -C "$root" log -1 --format=%H -- tests/visuals/frame_digest.h 2>/dev/null || true)
  if [[ -z $pinned ]] || ! git -C "$root" show "$pinned:tracks/keys.txt" >"$scratch/keys.txt" 2>/dev/null ||
     ! git -C "$root" show "$pinned:visuals/shader.glsl" >"$scratch/shader.glsl" 2>/dev/null; then
    echo unknown
    return
  fi
  local frame=(--row "$row" --pass "$pass" --size 64x36)
  if ! "$build/tools/introtool" frame "${frame[@]}" --keys "$scratch/keys.txt" --shader "$scratch/shader.glsl" \
       "$scratch/old.png" 2>/dev/null || ! "$build/tools/introtool" frame "${frame[@]}" "$scratch/new.png" 2>/dev/null; then
    echo unknown
    return
  fi
  # compare prints "ABSOLUTE (FRACTION)" on standard error and exits 1 when the images differ.
  local measured
  measured=$(compare -metric PAE "$scratch/old.png" "$scratch/new.png" null: 2>&1 || true)
  sed -n 's/.*(\([0-9.e+-]*\)).*/\1/p' <<<"$measured" | awk '{ printf "%d\n", $1 * 255 + 0.5 }'
}

# Runs a test program, and when it reports new values for its header, writes them there and
# prints each change. The values are the header's 0x...ull literals, in order; each is named by
# the comment on its line in the test's report, or by the constant it defines.
renew() {
  local header=$1
  shift
  local report status=0
  report=$("$@" 2>&1) || status=$?
  if ! grep -q "^new digests for $header:" <<<"$report"; then
    if [[ $status -ne 0 ]]; then
      echo "renew_digests: $1 fails for another reason than its digests:" >&2
      echo "$report" | tail -n 30 >&2
      exit 1
    fi
    echo "$header: unchanged"
    return
  fi
  sed -n "/^new digests for ${header//\//\\/}:/,\$p" <<<"$report" | tail -n +2 >"$scratch/report"
  python3 - "$root/$header" "$scratch/report" >"$scratch/changes" <<'PYTHON'
import re, sys
header_path, report_path = sys.argv[1], sys.argv[2]
literal = re.compile(r'0x[0-9a-f]{16}ull')
header = open(header_path).read()
new = []
for line in open(report_path):
    found = literal.findall(line)
    if not found:
        continue
    comment = line.split('//', 1)[1].strip() if '//' in line else ''
    name = re.search(r'(k\w+)', line)
    label = comment or (name.group(1) if name else 'value')
    new += [(value, label if len(found) == 1 else f'{label} {i + 1}') for i, value in enumerate(found)]
old = literal.findall(header)
if len(old) != len(new):
    sys.exit(f'renew_digests: {header_path} holds {len(old)} digests, the test reported {len(new)}')
values = iter(value for value, _ in new)
open(header_path, 'w').write(literal.sub(lambda _: next(values), header))
for (value, label), before in zip(new, old):
    if value != before:
        print(f'{label}\t{before}\t{value}')
PYTHON
  while IFS=$'\t' read -r label before after; do
    local line="$header: $label: $before -> $after"
    if [[ $label =~ ^row\ ([0-9.]+)\ (scene|presented)$ ]]; then
      line+=", largest pixel difference $(pixel_difference "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}")"
    fi
    echo "$line"
  done <"$scratch/changes"
}

renew tests/song/song_digest.h "$build/tests/song/song_render_test" --gtest_filter='SongRender.MatchesGoldenDigest'
renew tests/tracks/keys_digest.h "$build/tests/tracks/tracks_tests" --gtest_filter='KeysText.KeysFileGivesTheBuiltInBlock'
renew tests/visuals/frame_digest.h "$build/tests/visuals/frame_digest_test"
