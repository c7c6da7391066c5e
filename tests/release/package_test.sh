#!/usr/bin/env bash
# The Debian package of a release: lintian finds no error; installed into a scratch root (never
# this machine's own system), its introtool prints the version and renders the build's frame,
# and its intro ends on Escape with exit 0; every shared library that the installed programs
# load comes from a package that Depends names (directly for the ones they link, through the
# dependencies of those for the ones loaded later, such as the OpenGL driver); no file holds a
# path of the machine that built it.
#   package_test.sh RELEASE_DIR VERSION BUILD_INTROTOOL SOURCE_DIR
set -uo pipefail
release=$1 version=$2 build_introtool=$3 source=$4
deb=$release/intro_${version}_$(dpkg --print-architecture).deb
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
[ -f "$deb" ] || { echo "FAIL: no package $deb; make the release with scripts/release.sh --out $release"; exit 1; }

# lintian: no error tag.
lintian "$deb" >"$tmp/lintian" 2>&1
grep '^E: ' "$tmp/lintian" && fail "lintian reports errors"
grep '^[WI]: ' "$tmp/lintian" | sed 's/^/lintian: /'

# Installed into a scratch root with a database of its own. Its dependencies are this machine's
# packages, which the scratch database does not know of.
root=$tmp/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
dpkg --instdir="$root" --admindir="$root/var/lib/dpkg" --force-depends --install "$deb" >"$tmp/dpkg" 2>&1 ||
  { cat "$tmp/dpkg"; fail "dpkg cannot install the package"; }
introtool=$root/usr/games/introtool
intro=$root/usr/games/intro-show
for file in "$intro" "$introtool" "$root/usr/share/man/man6/intro-show.6.gz" "$root/usr/share/man/man6/introtool.6.gz" \
  "$root/usr/share/applications/intro.desktop" "$root/usr/share/icons/hicolor/256x256/apps/intro.png" \
  "$root/usr/share/doc/intro/copyright" "$root/usr/share/doc/intro/changelog.gz"; do
  [ -f "$file" ] || fail "the package does not install ${file#"$root"}"
done
# The editable sources, for studio --new: the show's own, which the installed introtool copies.
cmp -s "$root/usr/share/games/intro/keys.txt" "$source/tracks/keys.txt" &&
  cmp -s "$root/usr/share/games/intro/shader.glsl" "$source/visuals/shader.glsl" &&
  cmp -s "$root/usr/share/games/intro/song.txt" "$source/synth/song.txt" ||
  fail "the package does not install the show's keys.txt, shader.glsl and song.txt in /usr/share/games/intro"
[ "$(identify -format '%wx%h %[channels]' "$root/usr/share/icons/hicolor/256x256/apps/intro.png" 2>&1)" = "256x256 srgb" ] ||
  fail "the icon is not an opaque 256x256 picture"

# introtool from the scratch root.
[ "$("$introtool" --version)" = "introtool $version" ] || fail "introtool --version prints '$("$introtool" --version)'"
"$introtool" frame --row 402 --size 64x36 "$tmp/installed.png" && "$build_introtool" frame --row 402 --size 64x36 "$tmp/built.png" &&
  cmp -s "$tmp/installed.png" "$tmp/built.png" || fail "the installed introtool's frame differs from the build's"
# studio --new: the installed introtool starts a folder from the installed sources (the window it
# then opens is closed at once by a refusal of the display: no display is set here).
DISPLAY= SDL_VIDEODRIVER=x11 "$introtool" studio --new "$tmp/authoring" >/dev/null 2>&1
cmp -s "$tmp/authoring/keys.txt" "$source/tracks/keys.txt" && cmp -s "$tmp/authoring/shader.glsl" "$source/visuals/shader.glsl" &&
  cmp -s "$tmp/authoring/song.txt" "$source/synth/song.txt" ||
  fail "the installed introtool studio --new does not copy the show's sources"

# intro from the scratch root, on a virtual screen without sound: Escape ends it with exit 0.
# Escape is pressed every two seconds until the show is gone, since its window takes a while to
# appear and a frame takes seconds in software. The libraries that it loads are recorded.
cat >"$tmp/escape.sh" <<'SCRIPT'
LD_DEBUG=files LD_DEBUG_OUTPUT=$3 "$1" 2>"$2" & show=$!
for _ in $(seq 150); do
  kill -0 "$show" 2>/dev/null || break
  xdotool search --onlyvisible --class intro >/dev/null 2>&1 && xdotool key Escape
  sleep 2
done
kill -0 "$show" 2>/dev/null && { kill "$show"; echo "the show was still running after 300 s" >>"$2"; }
wait "$show"
SCRIPT
SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 640x480x24 -nolisten tcp" \
  bash "$tmp/escape.sh" "$intro" "$tmp/intro.err" "$tmp/intro.ld"
status=$?
[ "$status" -eq 0 ] || { cat "$tmp/intro.err"; fail "intro under Xvfb ended with $status on Escape, not 0"; }
LD_DEBUG=files LD_DEBUG_OUTPUT=$tmp/introtool.ld "$introtool" frame --row 0 --size 16x16 "$tmp/ld.png" ||
  fail "the installed introtool cannot render"

# Libraries: each one the programs link comes from a package that Depends names; each one that
# any run above loaded comes from those or their own dependencies.
depends=$(dpkg-deb -f "$deb" Depends | tr ',|' '\n\n' | sed 's/(.*)//; s/:.*//; s/ //g' | grep .)
closure=$(apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks --no-replaces \
  --no-enhances $depends 2>/dev/null | grep -v '^ ' | tr -d '<>' | sort -u)
loaded=$(cat "$tmp"/intro.ld.* "$tmp"/introtool.ld.* 2>/dev/null | sed -n 's/.*calling init: \(\/.*\)/\1/p' | sort -u)
[ -n "$loaded" ] || fail "no library loads were recorded"
linked=$(ldd "$intro" "$introtool" | awk '$2 == "=>" {print $3}' | sort -u)
# The package of each library file, asked of dpkg at once, by its path and its merged-/usr twins.
declare -A owner
variants() { local path; path=$(realpath "$1"); printf '%s\n' "$1" "$path" "${path#/usr}" "/usr$path"; }
while IFS= read -r line; do
  owner[${line#*: }]=${line%%[:,]*}
done < <(for path in $loaded $linked; do variants "$path"; done | sort -u | xargs dpkg -S 2>/dev/null | grep -v '^diversion')
package_of() {
  local candidate
  for candidate in $(variants "$1"); do [ -n "${owner[$candidate]:-}" ] && { echo "${owner[$candidate]}"; return; }; done
}
for program in "$intro" "$introtool"; do
  for soname in $(objdump -p "$program" | awk '$1 == "NEEDED" {print $2}'); do
    path=$(ldd "$program" | awk -v n="$soname" '$1 == n {print $3}')
    package=$(package_of "$path")
    [ -n "$package" ] || { fail "${program##*/} links $soname ($path), which no package holds"; continue; }
    grep -qx "$package" <<<"$depends" || fail "${program##*/} links $soname from $package, which Depends does not name"
  done
done
for path in $loaded; do
  package=$(package_of "$path")
  [ -n "$package" ] || { fail "$path is loaded but no package holds it"; continue; }
  grep -qx "$package" <<<"$closure" || fail "$path comes from $package, which is not among Depends and theirs"
done

# No path of the build machine in any installed file.
for path in "$source" "$(dirname "$build_introtool")"; do
  grep -rlF "$path" "$root/usr" && fail "installed files hold the build machine's path $path"
done

[ "$failures" -eq 0 ] || exit 1
echo "the package installs, runs and names its dependencies"
