#!/usr/bin/env bash
# Installs those of the named Debian packages that are missing:
#   scripts/apt_install.sh [--no-install-recommends] PACKAGE...
# As root it runs apt-get; otherwise it prints the one apt-get line to run and exits 1.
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
echo "Installing: ${missing[*]}" >&2
apt-get update -qq
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${options[@]}" "${missing[@]}" >/dev/null
