#!/usr/bin/env bash
# Creates the Wine prefix PREFIX for the Windows build's tests, once (about 15 s and 700 MB):
# window destroys that do not wait for a window manager, no crash dialog, no Mono or Gecko
# installer. Never the user's own prefix.
set -euo pipefail
prefix=$(realpath -m "$1")
export WINEPREFIX=$prefix WINEDEBUG=-all
[ -f "$prefix/.show-ready" ] && exit 0
mkdir -p "$prefix"
exec 9>"$prefix.lock"
flock 9
[ -f "$prefix/.show-ready" ] && exit 0
WINEDLLOVERRIDES="mscoree,mshtml=" wineboot -i >/dev/null 2>&1
wineserver -w
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
wineserver -w
touch "$prefix/.show-ready"
