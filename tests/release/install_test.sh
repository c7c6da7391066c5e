#!/usr/bin/env bash
# The Debian package beside Debian's own: no path that it ships belongs to any package of the
# archive (asked of apt-file's Contents index, which is fetched here when the machine has none),
# and it installs on this very system with apt-get and purges again, leaving no file behind, the
# set of installed packages as it was, and dpkg --verify as before for every package that shares
# a folder with it (the whole system's verify takes minutes).
#   install_test.sh RELEASE_DIR VERSION
set -uo pipefail
release=$1 version=$2
deb=$release/intro_${version}_$(dpkg --print-architecture).deb
tmp=$(mktemp -d)
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
[ -f "$deb" ] || { echo "FAIL: no package $deb; make the release with scripts/release.sh --out $release"; exit 1; }
[ "$(id -u)" -eq 0 ] || { echo "FAIL: installing the package for real needs root"; exit 1; }
package=$(dpkg-deb -f "$deb" Package)
apt_options=(-y -q -o DPkg::Lock::Timeout=600)

# Every path that the package ships (its files and links; folders such as /usr/share/man are
# shared by design), looked up in the archive's index all at once.
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./|/|' | LC_ALL=C sort >"$tmp/shipped"
[ -s "$tmp/shipped" ] || fail "the package ships no file"
if ! compgen -G '/var/lib/apt/lists/*Contents-*' >/dev/null; then
  apt-file update >"$tmp/apt-file" 2>&1 ||
    { cat "$tmp/apt-file"; echo "FAIL: apt-file update cannot fetch the index"; exit 1; }
fi
# /usr/bin/dpkg, asked with them, shows that the index answers.
{ cat "$tmp/shipped"; echo /usr/bin/dpkg; } >"$tmp/asked"
apt-file search --fixed-string --from-file "$tmp/asked" >"$tmp/answers" 2>"$tmp/apt-file.err"
[ -s "$tmp/apt-file.err" ] && { cat "$tmp/apt-file.err"; fail "apt-file cannot search the index"; }
grep -qx 'dpkg: /usr/bin/dpkg' "$tmp/answers" || fail "apt-file's index does not know /usr/bin/dpkg"
grep -vx 'dpkg: /usr/bin/dpkg' "$tmp/answers" >"$tmp/owners"
[ -s "$tmp/owners" ] && { sed 's/^/already in Debian: /' "$tmp/owners"; fail "the package ships paths that Debian packages own"; }

# The real installation, undone on any exit.
if dpkg-query -W -f '${db:Status-Status}' "$package" 2>/dev/null | grep -qv '^not-installed$'; then
  echo "FAIL: a package $package is already installed here; purge it before this test"
  exit 1
fi
trap 'apt-get "${apt_options[@]}" purge "$package" >/dev/null 2>&1; rm -rf "$tmp"' EXIT
installed() { dpkg-query -W -f '${binary:Package} ${Version} ${db:Status-Status}\n' | LC_ALL=C sort; }
installed >"$tmp/packages.before"
# The packages beside it: the owners of the folders its files go into (but /usr/share/doc, which
# every package shares and where the package has its own folder).
neighbours=$(sed 's|/[^/]*$||' "$tmp/shipped" | sort -u | grep -vx "/usr/share/doc/$package" |
  xargs dpkg -S 2>/dev/null | sed 's/: .*//' | tr ', ' '\n\n' | grep . | sort -u)
[ -n "$neighbours" ] || fail "no package shares a folder with the package, so dpkg --verify has nothing to check"
dpkg --verify $neighbours >"$tmp/verify.before" 2>&1
apt-get "${apt_options[@]}" --no-install-recommends install "$(realpath "$deb")" >"$tmp/install" 2>&1 ||
  { cat "$tmp/install"; fail "apt-get cannot install the package"; }
while IFS= read -r path; do
  [ -e "$path" ] || fail "the installed package lacks $path"
done <"$tmp/shipped"
[ "$(/usr/games/introtool --version 2>&1)" = "introtool $version" ] || fail "the installed introtool does not run"
[ "$(man -w 6 intro-show 2>&1)" = /usr/share/man/man6/intro-show.6.gz ] || fail "man finds no intro-show(6)"
apt-get "${apt_options[@]}" purge "$package" >"$tmp/purge" 2>&1 || { cat "$tmp/purge"; fail "apt-get cannot purge the package"; }

while IFS= read -r path; do
  [ -e "$path" ] || [ -L "$path" ] && fail "$path is left behind after the purge"
done <"$tmp/shipped"
for folder in /usr/share/doc/"$package"; do [ -e "$folder" ] && fail "$folder is left behind after the purge"; done
installed >"$tmp/packages.after"
diff "$tmp/packages.before" "$tmp/packages.after" || fail "installing and purging changed the set of installed packages"
dpkg --verify $neighbours >"$tmp/verify.after" 2>&1
diff "$tmp/verify.before" "$tmp/verify.after" || fail "dpkg --verify reports changes to the packages beside it"

[ "$failures" -eq 0 ] || exit 1
echo "the package owns no path of Debian's, installs and purges cleanly"
