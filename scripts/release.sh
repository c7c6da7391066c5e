#!/usr/bin/env bash
# Builds every release file into dist/, each named with the version of CMake's project(VERSION):
#   intro-VERSION-windows-x64.zip   intro.exe, readme.txt, the screenshot and the soundtrack
#   intro_VERSION_ARCH.deb          the show (installed as intro-show) and introtool for Debian 12 and
#                                   its derivatives, with the editable sources for studio --new
#   intro-VERSION-web.zip           the static site of scripts/build_web.sh, without its test
#                                   modules (test_*.js), and a README.txt
#   intro-VERSION-soundtrack.flac   the song, tagged, with the screenshot as its front cover
#   intro-VERSION-screenshot.png    one 1920x1080 frame (row 402, or ROW=R)
#   SHA256SUMS                      for sha256sum -c
# The release is made from the committed tree: HEAD is exported into build-release-tree/ (only
# changed files rewritten, so its builds are reused) and this script runs there; with --dirty
# it is made from the tree as it stands. The builds in build/, build-win/ and build-web/ (of the
# tree it is made from) are brought up to date and reused. The files are made in a temporary
# folder beside dist/, which replaces dist/ only once the whole set is complete; a failure leaves
# the previous dist/ as it was. dist/ is replaced only when it is empty or holds exactly the
# files its SHA256SUMS lists. The package's packaging files are in release/;
# release/debian/changelog must have an entry for the version at its top.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  cat <<'TEXT'
usage: scripts/release.sh [--dirty] [--out DIR]

Builds the release files into dist/ (or DIR), replacing its previous contents once all are made.
  --dirty    release even though tracked files have uncommitted changes
  --out DIR  write the release into DIR instead of dist/
  --help     show this help
ROW=R renders the screenshot at row R instead of 402.
TEXT
}
fail_usage() { echo "release: $1" >&2; exit 2; }
fail() { echo "release: $1" >&2; exit 1; }

dirty=false
out=dist
while [ $# -gt 0 ]; do
  case $1 in
    --dirty) dirty=true ;;
    --out) [ $# -ge 2 ] && [ -n "$2" ] || fail_usage "--out wants a folder"; out=$2; shift ;;
    --help | -h) usage; exit 0 ;;
    *) fail_usage "unknown argument '$1' (see --help)" ;;
  esac
  shift
done
row=${ROW:-402}

if ! $dirty; then
  changes=$(git status --porcelain --untracked-files=no 2>/dev/null) || fail_usage "not a git checkout; give --dirty to release it anyway"
  [ -z "$changes" ] || fail_usage "tracked files have uncommitted changes; commit them, or give --dirty"
fi
# The set replaces the whole folder, so it must be a release folder (exactly the regular files that
# its SHA256SUMS lists, and that list not empty) or none at all; a link is refused, as the swap
# would move the link, and so is a path with a file where a folder should be. A trailing slash
# would make a link look like its target: it is dropped first.
while [ "$out" != / ] && [ "${out%/}" != "$out" ]; do out=${out%/}; done
above=$(dirname -- "$out")
while ! [ -e "$above" ] && ! [ -L "$above" ]; do above=$(dirname -- "$above"); done
if [ -L "$out" ]; then
  fail_usage "$out is a symbolic link; name the folder itself with --out"
elif ! [ -d "$above" ]; then
  fail_usage "$above is not a folder, so $out cannot be made; name another with --out"
elif [ -e "$out" ]; then
  [ -d "$out" ] || fail_usage "$out is not a folder; name another with --out"
  if [ -n "$(ls -A -- "$out")" ]; then
    listed=$( (sed -n 's/^[0-9a-f]\{64\} [ *]//p' "$out/SHA256SUMS" 2>/dev/null || true) | LC_ALL=C sort)
    present=$(ls -A -- "$out" | { grep -vx SHA256SUMS || true; } | LC_ALL=C sort)
    irregular=$(find "$out" -mindepth 1 -maxdepth 1 ! -type f -print -quit)
    [ -f "$out/SHA256SUMS" ] && ! [ -L "$out/SHA256SUMS" ] && [ -n "$listed" ] && [ "$listed" = "$present" ] &&
      [ -z "$irregular" ] ||
      fail_usage "$out holds something other than a release (exactly the files its SHA256SUMS lists); name another folder with --out"
  fi
fi

if ! $dirty; then
  # HEAD into build-release-tree/, rewriting only the files that differ (with the time of now, so
  # that its builds see them change) and removing those no longer in HEAD; its builds stay.
  tree=$PWD/build-release-tree
  stage=$(mktemp -d)
  trap 'rm -rf "$stage"' EXIT
  git archive HEAD | tar -x -C "$stage"
  mkdir -p "$tree"
  (cd "$stage" && find . ! -type d) | while IFS= read -r file; do
    cmp -s "$stage/$file" "$tree/$file" ||
      { mkdir -p "$(dirname "$tree/$file")" && rm -f "$tree/$file" && cp -P --preserve=mode "$stage/$file" "$tree/$file"; }
  done
  (cd "$tree" && find . -path './build*' -prune -o ! -type d -print) | while IFS= read -r file; do
    [ -e "$stage/$file" ] || [ -L "$stage/$file" ] || rm -f "$tree/$file"
  done
  rm -rf "$stage"
  trap - EXIT
  echo "release: made from HEAD ($(git rev-parse --short HEAD)), exported into $tree" >&2
  exec "$tree/scripts/release.sh" --dirty --out "$(realpath -m "$out")"
fi

scripts/deps.sh
SHOW_TARGETS="intro introtool" scripts/build.sh build >/dev/null
introtool=build/tools/introtool
version=$("$introtool" --version | sed -n 's/^introtool //p')
[ -n "$version" ] || fail "introtool --version printed no version"
changelog=release/debian/changelog
[ "$(dpkg-parsechangelog -l "$changelog" -S Version)" = "$version" ] ||
  fail "$changelog has no entry for $version at its top; add one"
# Every date in the files is the changelog's, so that the same commit gives the same files.
export SOURCE_DATE_EPOCH
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$changelog" -S Timestamp)
date=$(date -u -d "@$SOURCE_DATE_EPOCH" +%F)
credit=$(sed -n 's/.*kCreditText\[\] = " *\(.*\)";.*/\1/p' visuals/credit.h)
[ -n "$credit" ] || fail "no credit text found in visuals/credit.h"

mkdir -p "$(dirname "$out")"
work=$(realpath "$(mktemp -d "$(dirname "$out")/.release.XXXXXX")")
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT TERM HUP
files=$work/files
mkdir "$files"
name=intro-$version
screenshot=$files/$name-screenshot.png
soundtrack=$files/$name-soundtrack.flac

# Fills in a text file's @VERSION@, @DATE@ and @CREDIT@.
fill() { sed -e "s/@VERSION@/$version/g" -e "s/@DATE@/$date/g" -e "s/@CREDIT@/$(sed 's/[&/\]/\\&/g' <<<"$credit")/g" "$1"; }
# Sets the modification time of everything under a folder to the changelog's date.
clamp_times() { find "$1" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +; }
# Zips a folder into a file, with its entries in a fixed order.
zip_folder() {
  clamp_times "$2"
  (cd "$(dirname "$2")" && find "$(basename "$2")" | LC_ALL=C sort | zip -X -q -@ "$1")
}

echo "release: $name, the soundtrack and the screenshot (row $row)" >&2
"$introtool" audio "$soundtrack"
"$introtool" frame --row "$row" "$screenshot"
metaflac --remove-all-tags --set-tag="TITLE=intro" --set-tag="ARTIST=$credit" --set-tag="DATE=$date" \
  --set-tag="COMMENT=The soundtrack of the real-time audiovisual show intro $version" \
  --import-picture-from="3|image/png|||$screenshot" "$soundtrack"

echo "release: the Debian package" >&2
deb=$work/deb
package=$deb/debian/intro
mkdir -p "$deb/debian" "$package"
cp release/debian/control "$deb/debian/"
cp "$changelog" "$deb/debian/"
(
  umask 022
  mkdir -p "$package/usr/games" "$package/usr/share/man/man6" "$package/usr/share/applications" \
    "$package/usr/share/icons/hicolor/256x256/apps" "$package/usr/share/doc/intro" "$package/usr/share/games/intro"
  # The show is installed as intro-show: a manual page is named after its command, and intro(6)
  # belongs to Debian's manpages package.
  strip --remove-section=.comment --remove-section=.note -o "$package/usr/games/intro-show" build/driver/intro
  strip --remove-section=.comment --remove-section=.note -o "$package/usr/games/introtool" build/tools/introtool
  for page in intro-show.6 introtool.6; do fill "release/$page" | gzip -9n > "$package/usr/share/man/man6/$page.gz"; done
  cp release/intro.desktop "$package/usr/share/applications/"
  # The editable sources, which introtool studio --new copies for an author to start from.
  cp build/share/games/intro/keys.txt build/share/games/intro/shader.glsl build/share/games/intro/song.txt \
    "$package/usr/share/games/intro/"
  # The icon: the middle square of the screenshot.
  convert "$screenshot" -gravity center -crop 1080x1080+0+0 +repage -resize 256x256 -strip \
    -define png:exclude-chunks=date,time "$package/usr/share/icons/hicolor/256x256/apps/intro.png"
  cp release/debian/copyright "$package/usr/share/doc/intro/"
  gzip -9n < "$changelog" > "$package/usr/share/doc/intro/changelog.gz"
  chmod 0755 "$package"/usr/games/*
  find "$package" -type f ! -path '*/usr/games/*' -exec chmod 0644 {} +
  cd "$deb"
  mkdir -p debian/intro/DEBIAN
  dpkg-shlibdeps -Tdebian/intro.substvars debian/intro/usr/games/*
  dpkg-gencontrol -pintro -Tdebian/intro.substvars -Pdebian/intro
  (cd debian/intro && find usr -type f | LC_ALL=C sort | xargs md5sum > DEBIAN/md5sums)
  chmod 0644 debian/intro/DEBIAN/*
)
arch=$(dpkg-architecture -qDEB_HOST_ARCH)
clamp_times "$package"
dpkg-deb --root-owner-group -Zxz --build "$package" "$files/intro_${version}_$arch.deb" >/dev/null
lintian --fail-on error "$files/intro_${version}_$arch.deb" >&2 || fail "lintian finds errors in the package"

echo "release: the Windows zip" >&2
scripts/build_windows.sh build-win >/dev/null
windows=$work/windows/$name
mkdir -p "$windows"
x86_64-w64-mingw32-strip -o "$windows/intro.exe" build-win/driver/intro.exe
fill release/readme_windows.txt | sed 's/$/\r/' > "$windows/readme.txt"
cp "$screenshot" "$windows/screenshot.png"
cp "$soundtrack" "$windows/soundtrack.flac"
zip_folder "$files/$name-windows-x64.zip" "$windows"

echo "release: the web site" >&2
scripts/build_web.sh build-web >/dev/null
web=$work/web/$name-web
mkdir -p "$web"
cp -R build-web/site/. "$web/"
rm -- "$web"/test_*.js  # the test entry points and hooks, which the page imports only for their queries
fill release/readme_web.txt > "$web/README.txt"
zip_folder "$files/$name-web.zip" "$web"

(cd "$files" && sha256sum -- * > SHA256SUMS)
clamp_times "$files"

# The swap; a failure keeps the previous release, or (should even that fail) its folder, named
# in the message.
trap '' INT TERM HUP
scripts/release_swap.sh "$files" "$out" "$work/previous" || { [ -e "$work/previous" ] && trap - EXIT; exit 1; }
echo "release: $out holds the release of $version:" >&2
ls -l "$out" >&2
