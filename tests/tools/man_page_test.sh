#!/usr/bin/env bash
# introtool(6) against introtool's own --help: every command that `introtool --help` lists has
# its entry in the page's COMMANDS, and every option that `introtool COMMAND --help` names is
# described within that command's entry; the page's own options (--help, --version) too.
#   man_page_test.sh INTROTOOL PAGE
set -uo pipefail
introtool=$1 page=$2
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# How the page writes an option: every '-' as '\-'.
in_roff() { sed 's/-/\\-/g' <<<"$1"; }

commands=$("$introtool" --help | sed -n '/^Commands:/,/^$/s/^  \([a-z]*\) .*/\1/p')
[ "$(wc -w <<<"$commands")" -ge 5 ] || fail "introtool --help lists the commands '$commands'"
# Each line of COMMANDS, prefixed with the entry it belongs to: an entry starts at a .TP whose
# next line begins with a command's name.
entries=$(awk -v commands="$commands" '
  BEGIN { split(commands, list); for (i in list) command[list[i]] = 1 }
  /^\.SH/ { entry = ""; in_commands = ($2 == "COMMANDS") }
  in_commands && previous == ".TP" && /^\.BI? / { word = $2; gsub(/"/, "", word); if (word in command) entry = word }
  entry != "" { print entry "\t" $0 }
  { previous = $0 }' "$page")
for command in $commands; do
  grep -q "^$command"$'\t' <<<"$entries" || { fail "introtool(6) has no entry for $command"; continue; }
  for option in $("$introtool" "$command" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u | grep -vx -- --help); do
    grep "^$command"$'\t' <<<"$entries" | grep -qF -- "$(in_roff "$option")" ||
      fail "introtool(6) does not describe $command $option"
  done
done
for option in --help --version; do
  grep -qF -- "$(in_roff "$option")" "$page" || fail "introtool(6) does not name introtool $option"
done
[ "$failures" -eq 0 ] || exit 1
echo "introtool(6) describes every command and option of introtool --help"
