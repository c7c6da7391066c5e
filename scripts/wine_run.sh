#!/usr/bin/env bash
# Runs a Windows program under Wine in the Wine prefix PREFIX (created on first use), without
# Wine's own messages; waits for Wine to finish before returning. ctest uses it for the
# Windows build's tests: wine_run.sh PREFIX PROGRAM.exe [ARGUMENTS...]
set -uo pipefail
prefix=$1; shift
"$(dirname "$0")/wine_prefix.sh" "$prefix" || exit 1
export WINEPREFIX=$(realpath -m "$prefix") WINEDEBUG=-all
wine "$@"
status=$?
wineserver -w
exit $status
