#!/usr/bin/env bash
# Installs those of the named Debian packages that are missing:
#   scripts/apt_install.sh [--no-install-recommends] PACKAGE...
# As root it runs apt-get; otherwise it prints the one apt-get line to run and exits 1.
# While another apt-get or dpkg holds the package lock (common right after a machine boots and
# runs its own updates), it says so once and tries again every APT_LOCK_POLL seconds (5) for up
# to APT_LOCK_WAIT seconds (600) before it gives up with exit 1.
set -euo pipefail
options=()
if [ "${1:-}" = --no-install-recommends ]; then options=(--no-install-recommends); shift; fi
missing=()
for p in "$@"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages; run: sudo apt-get update && sudo apt-get install -y ${options[*]:+${options[*]} }${missing[*]}" >&2
  exit 1
fi
wait_seconds=${APT_LOCK_WAIT:-600}
poll_seconds=${APT_LOCK_POLL:-5}

# apt-get with these arguments, again while the lock is held by another; its output is shown
# when it fails for another reason.
apt_get() {
  local deadline=$((SECONDS + wait_seconds)) said=false output
  while ! output=$(DEBIAN_FRONTEND=noninteractive apt-get "$@" 2>&1); do
    if ! grep -qE 'Could not get lock|Unable to acquire the dpkg frontend lock|Unable to lock' <<<"$output"; then
      printf '%s\n' "$output" >&2
      return 1
    fi
    if [ "$SECONDS" -ge "$deadline" ]; then
      echo "apt_install: the package lock is still held after ${wait_seconds} s; run this again once the other apt-get or dpkg has finished" >&2
      return 1
    fi
    $said || echo "apt_install: another apt-get or dpkg holds the package lock; waiting up to ${wait_seconds} s for it" >&2
    said=true
    sleep "$poll_seconds"
  done
}

echo "Installing: ${missing[*]}" >&2
apt_get update -qq || exit 1
apt_get install -y -qq "${options[@]}" "${missing[@]}" || exit 1
