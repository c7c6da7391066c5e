#!/usr/bin/env bash
# scripts/release.sh refuses, with one line and exit 2 and before any work, a tree with
# uncommitted changes (unless --dirty), bad arguments, an output folder that holds something
# other than exactly the regular files its (non-empty) SHA256SUMS lists, an output that is a
# link (with a trailing slash or not), and one below a file or a dangling link. Without
# --dirty it runs from HEAD exported into build-release-tree/, not from the working tree. A
# failure halfway (a bad ROW, after the soundtrack is made) leaves the previous release exactly
# as it was, with no temporary folder beside it; so does a swap whose second move fails.
#   script_test.sh SOURCE_DIR
set -uo pipefail
source=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The refusals, in a repository of their own that holds the script and one more tracked file.
repo=$tmp/repo
mkdir -p "$repo/scripts" "$tmp/foreign" "$tmp/sums_beside"
cp "$source/scripts/release.sh" "$repo/scripts/"
echo notes >"$repo/notes.txt"
echo "someone's file" >"$tmp/foreign/keep.txt"
echo "someone's file" >"$tmp/sums_beside/keep.txt"
echo "$(printf '%064d' 0)  intro-0.9-screenshot.png" >"$tmp/sums_beside/SHA256SUMS"
ln -s "$tmp/nowhere" "$tmp/dangling"
ln -s "$tmp/foreign" "$tmp/to_folder"
echo "a file" >"$tmp/afile"
mkdir -p "$tmp/sums_folder/photos" "$tmp/sums_empty"
echo "someone's photo" >"$tmp/sums_folder/photos/1.jpg"
echo "$(printf '%064d' 0)  photos" >"$tmp/sums_folder/SHA256SUMS"
: >"$tmp/sums_empty/SHA256SUMS"
git -C "$repo" init -q && git -C "$repo" add -A &&
  git -C "$repo" -c user.name=test -c user.email=test@localhost commit -q -m tree || { echo "FAIL: git"; exit 1; }
echo changed >>"$repo/notes.txt"
#  case name        | arguments                        | the line says
cases=(
  "uncommitted change|                                 |uncommitted changes"
  "unknown argument  |--dirty --bogus                  |unknown argument '--bogus'"
  "--out alone       |--dirty --out                    |--out wants a folder"
  "foreign folder    |--dirty --out $tmp/foreign       |holds something other than a release"
  "SHA256SUMS beside |--dirty --out $tmp/sums_beside   |holds something other than a release"
  "dangling link     |--dirty --out $tmp/dangling      |is a symbolic link"
  "dangling link/    |--dirty --out $tmp/dangling/     |is a symbolic link"
  "link to a folder/ |--dirty --out $tmp/to_folder//   |is a symbolic link"
  "parent is a file  |--dirty --out $tmp/afile/x       |$tmp/afile is not a folder"
  "below a dangling  |--dirty --out $tmp/dangling/a/b  |$tmp/dangling is not a folder"
  "lists a folder    |--dirty --out $tmp/sums_folder   |holds something other than a release"
  "empty SHA256SUMS  |--dirty --out $tmp/sums_empty    |holds something other than a release"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r case arguments expected <<<"$entry"
  case=$(echo $case)
  # shellcheck disable=SC2086  # the arguments split at spaces
  bash "$repo/scripts/release.sh" $arguments >"$tmp/out" 2>"$tmp/err"
  status=$?
  [ "$status" -eq 2 ] || fail "$case: exit $status, not 2"
  [ "$(wc -l <"$tmp/err")" -eq 1 ] && grep -q '^release: ' "$tmp/err" && grep -qF -- "$expected" "$tmp/err" ||
    fail "$case: stderr is '$(cat "$tmp/err")', not one line with '$expected'"
  [ -s "$tmp/out" ] && fail "$case: it printed '$(cat "$tmp/out")'"
  [ -e "$repo/dist" ] || compgen -G "$repo/.release.*" >/dev/null || compgen -G "$tmp/.release.*" >/dev/null &&
    fail "$case: it made a folder"
done
[ "$(cat "$tmp/foreign/keep.txt")" = "someone's file" ] && [ "$(ls -A "$tmp/foreign")" = keep.txt ] ||
  fail "the foreign folder was changed"
[ "$(ls -A "$tmp/sums_beside")" = "$(printf 'SHA256SUMS\nkeep.txt')" ] || fail "the folder with SHA256SUMS was changed"
[ -L "$tmp/dangling" ] && ! [ -e "$tmp/dangling" ] || fail "the dangling link was changed"
[ "$(cat "$tmp/sums_folder/photos/1.jpg")" = "someone's photo" ] || fail "the listed folder was changed"
[ "$(ls -A "$tmp/sums_empty")" = SHA256SUMS ] && ! [ -s "$tmp/sums_empty/SHA256SUMS" ] ||
  fail "the folder with an empty SHA256SUMS was changed"
[ "$(cat "$tmp/afile")" = "a file" ] || fail "the file in the path was changed"

# Without --dirty: HEAD is exported into build-release-tree/ (stale files gone, its builds kept)
# and the script goes on from there, where this small tree has no scripts/deps.sh to run.
git -C "$repo" checkout -q notes.txt
echo "not committed" >"$repo/untracked.txt"
mkdir -p "$repo/build-release-tree/build"
echo stale >"$repo/build-release-tree/stale.txt"
echo object >"$repo/build-release-tree/build/kept.o"
(cd "$repo" && bash scripts/release.sh --out "$tmp/exported_out") >"$tmp/out" 2>"$tmp/err"
grep -q "made from HEAD" "$tmp/err" || fail "without --dirty: stderr is '$(cat "$tmp/err")'"
(cd "$repo/build-release-tree" && find . -path ./build -prune -o -type f -print | LC_ALL=C sort) >"$tmp/exported"
[ "$(cat "$tmp/exported")" = "$(printf './notes.txt\n./scripts/release.sh')" ] ||
  fail "build-release-tree holds $(tr '\n' ' ' <"$tmp/exported"), not HEAD's files"
[ -f "$repo/build-release-tree/build/kept.o" ] || fail "the export removed its own build"

# The swap's second move failing (a stand-in mv that refuses to move the new set): the previous
# release is moved back.
mkdir -p "$tmp/swap/new" "$tmp/swap/out" "$tmp/bin"
echo previous >"$tmp/swap/out/SHA256SUMS"
cat >"$tmp/bin/mv" <<SCRIPT
#!/bin/sh
[ "\$2" = "$tmp/swap/new" ] && { echo "mv: refused" >&2; exit 1; }
exec /bin/mv "\$@"
SCRIPT
chmod +x "$tmp/bin/mv"
PATH=$tmp/bin:$PATH bash "$source/scripts/release_swap.sh" "$tmp/swap/new" "$tmp/swap/out" "$tmp/swap/aside" 2>"$tmp/err"
status=$?
[ "$status" -eq 1 ] || fail "a failed swap: exit $status, not 1"
grep -q "the previous release is kept" "$tmp/err" || fail "a failed swap says '$(cat "$tmp/err")'"
[ "$(cat "$tmp/swap/out/SHA256SUMS" 2>&1)" = previous ] && ! [ -e "$tmp/swap/aside" ] ||
  fail "a failed swap did not put the previous release back"

# A failure halfway, in the real tree with its builds.
previous=$tmp/dist
mkdir "$previous"
echo "an earlier release" >"$previous/intro-0.9-screenshot.png"
(cd "$previous" && sha256sum -- * >SHA256SUMS)
cp -a "$previous" "$tmp/before"
ROW=abc bash "$source/scripts/release.sh" --dirty --out "$previous" >"$tmp/out" 2>"$tmp/err"
status=$?
[ "$status" -ne 0 ] || fail "a bad ROW: exit 0"
grep -q -- '--row' "$tmp/err" || fail "a bad ROW: no word of --row in: $(tail -n 3 "$tmp/err")"
diff -r "$tmp/before" "$previous" >/dev/null || fail "a bad ROW changed the previous release"
compgen -G "$tmp/.release.*" && fail "a bad ROW left its temporary folder"

[ "$failures" -eq 0 ] || exit 1
echo "release.sh refuses in one line and keeps the previous release on a failure"
