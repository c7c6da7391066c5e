#!/usr/bin/env bash
# The site from a release's web zip, unpacked and served as a user would, opens at its start
# screen as it is, and, with the test modules of the source added (the zip ships none), renders
# the song with the golden digest in headless Chromium (the browser tests of web/tests/ for it).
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
site=$tmp/intro-$version-web
cd "$source/web" || exit 1

# browser_test NAME: runs the browser test NAME on the site; fails unless it ran and passed.
browser_test() {
  SITE=$site SONG_DIGESTS=$digests node --test --test-name-pattern="$1" tests/web.test.mjs >"$tmp/log" 2>&1
  local status=$?
  cat "$tmp/log"
  [ "$status" -eq 0 ] || { echo "FAIL: the browser test '$1' fails on the released site"; exit 1; }
  grep -q "^ *ok [0-9]* - $1\$" "$tmp/log" || { echo "FAIL: the browser test '$1' did not run"; exit 1; }
}

browser_test 'the page opens at its start screen without the test modules'
cp "$source"/web/page/test_*.js "$site/"
browser_test 'the song has the native golden digest'
echo "the released site starts, and renders the song with the golden digest"
