#!/usr/bin/env bash
# scripts/renew_digests.sh when the sources do not build (a song file the song check refuses):
# exit 3, one line of its own with the build's first error, nothing on stdout, the whole build
# output kept in the build folder, and no digest header touched. The build is a stand-in cmake
# that fails as the real one does on a broken synth/song.txt.
#   renew_digests_test.sh SOURCE_DIR
set -uo pipefail
source=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

mkdir -p "$tmp/build" "$tmp/bin"
: >"$tmp/build/CMakeCache.txt"
song_line="$source/synth/song.txt:12: instrument 0 (kick), unit 3 (mulp): the unit takes more values than the signal stack holds"
cat >"$tmp/bin/cmake" <<SCRIPT
#!/bin/sh
echo "[ 10%] Building the song's tables from synth/song.txt"
echo "$song_line" >&2
echo "make[2]: *** [synth/CMakeFiles/builtin_song_header.dir/build.make:74: synth/builtin_song_tables.h] Error 1" >&2
exit 2
SCRIPT
chmod +x "$tmp/bin/cmake"
before=$(cd "$source" && cat tests/song/song_digest.h tests/tracks/keys_digest.h tests/visuals/frame_digest.h | sha256sum)

PATH=$tmp/bin:$PATH bash "$source/scripts/renew_digests.sh" "$tmp/build" >"$tmp/out" 2>"$tmp/err"
status=$?
[ "$status" -eq 3 ] || fail "exit $status, not 3"
[ "$(wc -l <"$tmp/err")" -eq 1 ] || fail "stderr is not one line: '$(cat "$tmp/err")'"
grep -qxF "renew_digests: the sources do not build: $song_line (all of it: $tmp/build/renew_digests_build.log)" "$tmp/err" ||
  fail "stderr is '$(cat "$tmp/err")'"
[ -s "$tmp/out" ] && fail "it printed '$(cat "$tmp/out")'"
grep -qF "builtin_song_tables.h] Error 1" "$tmp/build/renew_digests_build.log" 2>/dev/null ||
  fail "the build's output is not kept whole"
[ "$(cd "$source" && cat tests/song/song_digest.h tests/tracks/keys_digest.h tests/visuals/frame_digest.h | sha256sum)" = "$before" ] ||
  fail "a digest header changed"

[ "$failures" -eq 0 ] || exit 1
echo "renew_digests.sh names a build that fails in one line, with exit 3"
