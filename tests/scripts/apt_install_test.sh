#!/usr/bin/env bash
# scripts/apt_install.sh while another apt-get or dpkg holds the package lock: it says so once,
# waits and goes on when the lock is free; gives up with one line and exit 1 when the lock stays
# held past APT_LOCK_WAIT; and shows apt-get's own output at once on any other failure. apt-get,
# dpkg-query and id are stand-ins that play root, a missing package and a lock held N times.
#   apt_install_test.sh APT_INSTALL_SCRIPT
set -uo pipefail
script=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

mkdir "$tmp/bin"
printf '#!/bin/sh\nexit 1\n' >"$tmp/bin/dpkg-query"
printf '#!/bin/sh\necho 0\n' >"$tmp/bin/id"
# Held for the first $HELD calls (a number, or "always"); "broken" fails otherwise.
cat >"$tmp/bin/apt-get" <<'SCRIPT'
#!/bin/sh
echo "$*" >>"$CALLS"
calls=$(wc -l <"$CALLS")
if [ "$HELD" = broken ]; then echo "E: Some index files failed to download."; exit 100; fi
if [ "$HELD" = always ] || [ "$calls" -le "$HELD" ]; then
  echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (apt-get)"
  exit 100
fi
exit 0
SCRIPT
chmod +x "$tmp/bin/"*

#  case         | held   | exit | apt-get calls | a line of stderr
cases=(
  "lock free    |0       |0     |2              |Installing: somepkg"
  "held twice   |2       |0     |4              |apt_install: another apt-get or dpkg holds the package lock; waiting up to 30 s for it"
  "held always  |always  |1     |               |apt_install: the package lock is still held after 1 s; run this again once the other apt-get or dpkg has finished"
  "other error  |broken  |1     |1              |E: Some index files failed to download."
)
for entry in "${cases[@]}"; do
  IFS='|' read -r case held code calls expected <<<"$entry"
  case=$(echo $case) held=$(echo $held) code=$(echo $code) calls=$(echo $calls)
  wait_seconds=30
  [ "$held" = always ] && wait_seconds=1
  : >"$tmp/calls"
  PATH=$tmp/bin:$PATH CALLS=$tmp/calls HELD=$held APT_LOCK_WAIT=$wait_seconds APT_LOCK_POLL=0.2 \
    bash "$script" somepkg >"$tmp/out" 2>"$tmp/err"
  status=$?
  [ "$status" -eq "$code" ] || fail "$case: exit $status, not $code"
  grep -qxF -- "$expected" "$tmp/err" || fail "$case: stderr is '$(cat "$tmp/err")', without '$expected'"
  [ "$(grep -c 'waiting up to' "$tmp/err")" -le 1 ] || fail "$case: the wait is said more than once"
  [ -z "$calls" ] || [ "$(wc -l <"$tmp/calls")" -eq "$calls" ] || fail "$case: apt-get ran $(wc -l <"$tmp/calls") times, not $calls"
  [ -s "$tmp/out" ] && fail "$case: it printed '$(cat "$tmp/out")'"
done

[ "$failures" -eq 0 ] || exit 1
echo "apt_install.sh waits for the package lock, saying so, and gives up in one line"
