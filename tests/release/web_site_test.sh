#!/usr/bin/env bash
# The site from a release's web zip, unpacked and served as a user would, renders the song with
# the golden digest in headless Chromium (the browser test of web/tests/ for it).
#   web_site_test.sh RELEASE_DIR VERSION SOURCE_DIR SONG_DIGESTS_JSON
set -uo pipefail
release=$1 version=$2 source=$3 digests=$4
zip=$release/intro-$version-web.zip
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
[ -f "$zip" ] || { echo "FAIL: no $zip; make the release with scripts/release.sh --out $release"; exit 1; }
[ -d "$source/web/node_modules/playwright-core" ] ||
  { echo "FAIL: web/node_modules is missing; scripts/test_web.sh installs it (npm ci in web/)"; exit 1; }
unzip -q "$zip" -d "$tmp"
cd "$source/web" || exit 1
SITE=$tmp/intro-$version-web SONG_DIGESTS=$digests node --test --test-name-pattern='the song has the native golden digest' tests/web.test.mjs \
  >"$tmp/log" 2>&1
status=$?
cat "$tmp/log"
[ "$status" -eq 0 ] || { echo "FAIL: the browser test fails on the released site"; exit 1; }
grep -q '^ *ok [0-9]* - the song has the native golden digest' "$tmp/log" ||
  { echo "FAIL: the digest test did not run"; exit 1; }
echo "the released site renders the song with the golden digest"
