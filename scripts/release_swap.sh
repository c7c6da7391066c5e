#!/usr/bin/env bash
# Puts a complete release folder in place of the previous one, for scripts/release.sh: the
# previous OUT is moved aside to ASIDE, NEW moved to OUT; should NEW not move in, the previous
# one is moved back. Signals wait until it is done. Exit 1 with one line on failure; if even the
# move back fails, the line says where the previous release is (ASIDE, which the caller keeps).
#   release_swap.sh NEW OUT ASIDE
set -uo pipefail
new=$1 out=$2 aside=$3
trap '' INT TERM HUP
if [ -e "$out" ] || [ -L "$out" ]; then
  mv -T "$out" "$aside" || { echo "release: cannot move the previous release in $out aside" >&2; exit 1; }
fi
mv -T "$new" "$out" && exit 0
if [ -e "$aside" ] && ! mv -T "$aside" "$out"; then
  echo "release: cannot put the release in $out; the previous release is in $aside" >&2
  exit 1
fi
echo "release: cannot put the release in $out; the previous release is kept" >&2
exit 1
