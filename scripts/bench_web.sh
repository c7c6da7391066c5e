#!/usr/bin/env bash
# Measures the web build on this machine: the whole song rendered by the native fast engine
# (build/bench/synth_bench) and by Chromium's WebAssembly (the page's worker), in the same run,
# and the site's download size with gzip. Needs build/ (scripts/build.sh), build-web/site
# (scripts/build_web.sh) and web/node_modules (npm ci in web/).
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-5}
echo "== native fast engine"
build/bench/synth_bench --benchmark_filter=BM_song_fast --benchmark_repetitions="$runs" 2>/dev/null | grep -E "_(median|min) "
echo "== Chromium WebAssembly"
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
PORT=$port scripts/serve_web.sh >/dev/null 2>&1 &
server=$!
trap 'kill $server' EXIT
sleep 1
node bench/web_song_time.mjs "http://127.0.0.1:$port" "$runs"
echo "== download size (gzip -9 of each file)"
total=0
for f in build-web/site/*; do
  size=$(gzip -9c "$f" | wc -c)
  total=$((total + size))
  printf '%-16s %8d bytes\n' "$(basename "$f")" "$size"
done
printf '%-16s %8d bytes\n' total "$total"
