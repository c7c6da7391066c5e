#!/usr/bin/env bash
# Rewrites the COMMANDS section of release/introtool.6 from introtool's own descriptions of its
# commands (`introtool --man-commands`); the rest of the page is written by hand. The man_page
# test fails while the page and the commands differ.
#   scripts/renew_man_page.sh [INTROTOOL]    (default: build/tools/introtool)
set -euo pipefail
cd "$(dirname "$0")/.."
introtool=${1:-build/tools/introtool}
page=release/introtool.6
commands=$(mktemp)
renewed=$(mktemp)
trap 'rm -f "$commands" "$renewed"' EXIT
"$introtool" --man-commands >"$commands"
awk -v commands="$commands" '
  /^\.SH/ && in_commands { in_commands = 0 }
  !in_commands { print }
  /^\.SH COMMANDS$/ {
    in_commands = 1
    print ".\\\" Written by scripts/renew_man_page.sh from introtool --man-commands."
    while ((getline line < commands) > 0) print line
  }' "$page" >"$renewed"
if cmp -s "$renewed" "$page"; then
  echo "$page: its commands are current"
else
  cp "$renewed" "$page"
  echo "$page: COMMANDS renewed"
fi
