#!/usr/bin/env bash
# scripts/release.sh refuses, with one line and exit 2 and before any work, a tree with
# uncommitted changes (unless --dirty), bad arguments and an output folder that holds something
# other than a release. A failure halfway (a bad ROW, after the soundtrack is made) leaves the
# previous release exactly as it was, with no temporary folder beside it.
#   script_test.sh SOURCE_DIR
set -uo pipefail
source=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The refusals, in a repository of their own that holds the script and one more tracked file.
repo=$tmp/repo
mkdir -p "$repo/scripts" "$tmp/foreign"
cp "$source/scripts/release.sh" "$repo/scripts/"
echo notes >"$repo/notes.txt"
echo "someone's file" >"$tmp/foreign/keep.txt"
git -C "$repo" init -q && git -C "$repo" add -A &&
  git -C "$repo" -c user.name=test -c user.email=test@localhost commit -q -m tree || { echo "FAIL: git"; exit 1; }
echo changed >>"$repo/notes.txt"
#  case name        | arguments                        | the line says
cases=(
  "uncommitted change|                                 |uncommitted changes"
  "unknown argument  |--dirty --bogus                  |unknown argument '--bogus'"
  "--out alone       |--dirty --out                    |--out wants a folder"
  "foreign folder    |--dirty --out $tmp/foreign       |holds something other than a release"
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
