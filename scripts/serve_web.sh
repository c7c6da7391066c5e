#!/usr/bin/env bash
# Serves the web build (build-web/site, or the folder given) on this machine only, with
# Python's http.server, and prints the address. PORT chooses the port (default 8000).
set -euo pipefail
cd "$(dirname "$0")/.."
site=${1:-build-web/site}
port=${PORT:-8000}
[ -f "$site/index.html" ] || { echo "serve_web: no site in $site; run scripts/build_web.sh" >&2; exit 1; }
echo "serve_web: the show is at http://127.0.0.1:$port/ (Ctrl-C stops the server)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$site"
