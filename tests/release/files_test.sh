#!/usr/bin/env bash
# The files of a release: exactly the set with its version in the names, SHA256SUMS that
# sha256sum -c accepts, zips that hold what they should (the web one no test code), an opaque
# 1920x1080 screenshot, and a soundtrack whose samples are introtool audio's, with its tags and
# its cover; no file, in the zips and the package too, names a path of the machine that built it.
#   files_test.sh RELEASE_DIR VERSION INTROTOOL SOURCE_DIR
set -uo pipefail
release=$1 version=$2 introtool=$3 source=$4
name=intro-$version
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
[ -d "$release" ] || { echo "FAIL: no release in $release; make it with scripts/release.sh --out $release"; exit 1; }

expected="SHA256SUMS
$name-screenshot.png
$name-soundtrack.flac
$name-web.zip
$name-windows-x64.zip
intro_${version}_$(dpkg --print-architecture).deb"
[ "$(ls -A "$release" | LC_ALL=C sort)" = "$expected" ] || fail "the release holds $(ls -A "$release" | tr '\n' ' ')"
(cd "$release" && sha256sum --quiet -c SHA256SUMS) || fail "sha256sum -c SHA256SUMS fails"
[ "$(awk '{print $2}' "$release/SHA256SUMS" | LC_ALL=C sort)" = "$(grep -vx SHA256SUMS <<<"$expected")" ] ||
  fail "SHA256SUMS does not list every other file"

screenshot=$release/$name-screenshot.png
credit=$(sed -n 's/.*kCreditText\[\] = " *\(.*\)";.*/\1/p' "$source/visuals/credit.h")
soundtrack=$release/$name-soundtrack.flac
[ "$(identify -format '%m %wx%h %[channels]' "$screenshot" 2>&1)" = "PNG 1920x1080 srgb" ] ||
  fail "the screenshot is not an opaque 1920x1080 PNG: $(identify -format '%m %wx%h %[channels]' "$screenshot" 2>&1)"

# The zips: the entries of each, and those whose bytes are known.
entries() { unzip -Z1 "$1" | grep -v '/$' | LC_ALL=C sort; }
windows=$release/$name-windows-x64.zip
[ "$(entries "$windows")" = "$(printf '%s\n' "$name/intro.exe" "$name/readme.txt" "$name/screenshot.png" "$name/soundtrack.flac")" ] ||
  fail "the Windows zip holds $(entries "$windows" | tr '\n' ' ')"
unzip -q "$windows" -d "$tmp/windows"
cmp -s "$tmp/windows/$name/screenshot.png" "$screenshot" || fail "the Windows zip's screenshot is not the release's"
cmp -s "$tmp/windows/$name/soundtrack.flac" "$soundtrack" || fail "the Windows zip's soundtrack is not the release's"
grep -q 'file format pei-x86-64' <<<"$(x86_64-w64-mingw32-objdump -f "$tmp/windows/$name/intro.exe" 2>&1)" ||
  fail "the Windows zip's intro.exe is not a 64-bit Windows program"
grep -q "intro $version" "$tmp/windows/$name/readme.txt" || fail "readme.txt does not name the version"

web=$release/$name-web.zip
site=$source/build-web/site
[ -d "$site" ] || fail "no web build in $site to compare the web zip with"
# The site without its test modules (test_*.js), and a README.txt.
test_modules=$(entries "$web" | grep '/test_[^/]*\.js$')
[ -z "$test_modules" ] || fail "the web zip ships test code: $(tr '\n' ' ' <<<"$test_modules")"
[ -n "$(find "$site" -name 'test_*.js')" ] || fail "build-web/site has no test modules to leave out"
[ "$(entries "$web")" = "$( (cd "$site" && find . -type f ! -name 'test_*.js' | sed "s|^\./|$name-web/|"; echo "$name-web/README.txt") | LC_ALL=C sort)" ] ||
  fail "the web zip holds $(entries "$web" | tr '\n' ' ')"
unzip -q "$web" -d "$tmp/web"
diff -r -x README.txt -x 'test_*.js' "$tmp/web/$name-web" "$site" >/dev/null || fail "the web zip's site differs from build-web/site"
grep -q "application/wasm" "$tmp/web/$name-web/README.txt" && grep -q https "$tmp/web/$name-web/README.txt" ||
  fail "the web README.txt does not say how to serve the site"

for readme in "$tmp/windows/$name/readme.txt" "$tmp/web/$name-web/README.txt"; do
  grep -qxF "$credit"$'\r' "$readme" || grep -qxF "$credit" "$readme" || fail "${readme#"$tmp"/} does not give the credit '$credit'"
  grep -qF "$HOME" "$readme" && fail "${readme#"$tmp"/} holds the build machine's path $HOME"
done

# No path of the machine that built it (the source tree holds every build folder) in any file of
# the release, of its zips or of its package.
dpkg-deb -x "$release/intro_${version}_$(dpkg --print-architecture).deb" "$tmp/package"
for path in "$source" "$(realpath "$(dirname "$introtool")")"; do
  grep -rlaF "$path" "$release" "$tmp/windows" "$tmp/web" "$tmp/package" &&
    fail "the files above hold the build machine's path $path"
done

# The soundtrack: introtool audio's samples, the whole song at 44,100 Hz in stereo, and the
# float song to within the 6 decimals that sox prints (a 24-bit step is 1.2e-7).
"$introtool" audio "$tmp/song.flac" && "$introtool" audio "$tmp/song.wav" || fail "introtool audio fails"
decoded() { flac -s -d --force-raw-format --endian=little --sign=signed -c "$1"; }
cmp -s <(decoded "$soundtrack") <(decoded "$tmp/song.flac") || fail "the soundtrack's samples are not introtool audio's"
[ "$(metaflac --show-sample-rate --show-channels --show-total-samples "$soundtrack" | tr '\n' ' ')" = "44100 2 4831344 " ] ||
  fail "the soundtrack is not 4,831,344 stereo frames at 44,100 Hz"
difference=$(sox -D -m -v 1 "$tmp/song.wav" -v -1 "$soundtrack" -n stat 2>&1 | awk '/Maximum amplitude/ {print $3}')
[ "$difference" = 0.000000 ] || fail "the soundtrack differs from the float song by up to '$difference'"

# Its tags and front cover.
tag() { metaflac --show-tag="$1" "$soundtrack" | sed "s/^$1=//"; }
[ "$(tag TITLE)" = intro ] || fail "TITLE is '$(tag TITLE)'"
[ -n "$credit" ] && [ "$(tag ARTIST)" = "$credit" ] || fail "ARTIST is '$(tag ARTIST)', not the credit '$credit'"
[[ "$(tag DATE)" =~ ^[0-9]{4}-[0-9]{2}-[0-9]{2}$ ]] || fail "DATE is '$(tag DATE)'"
[[ "$(tag COMMENT)" == *"intro $version"* ]] || fail "COMMENT is '$(tag COMMENT)'"
grep -qF 'type: 3 (Cover (front))' <<<"$(metaflac --list --block-type=PICTURE "$soundtrack")" || fail "no front cover"
metaflac --export-picture-to="$tmp/cover.png" "$soundtrack" && cmp -s "$tmp/cover.png" "$screenshot" ||
  fail "the front cover is not the screenshot"

[ "$failures" -eq 0 ] || exit 1
echo "the release files hold what they should"
