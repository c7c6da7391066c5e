#!/usr/bin/env bash
# scripts/serve_web.sh on a small site of links and folders: what it serves and what it refuses,
# the ports it accepts, and a site named relative to the caller's folder.
#   serve_web_test.sh SERVE_WEB_SCRIPT
set -euo pipefail
serve=$1

fixture=$(mktemp -d /tmp/serve_web_test.XXXXXX)
server=""
stop() {
  [ -z "$server" ] || { kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; }
  rm -rf -- "$fixture"
}
trap stop EXIT

failures=0
check() {
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAIL: $what" >&2; failures=$((failures + 1)); fi
}

# The site, a secret beside it, and the caller's folder.
mkdir -p "$fixture/site/sub" "$fixture/site/no_index" "$fixture/caller"
echo "the show" >"$fixture/site/index.html"
echo "a sub file" >"$fixture/site/sub/a.txt"
echo "secret" >"$fixture/secret.txt"
ln -s ../secret.txt "$fixture/site/out_file"
ln -s .. "$fixture/site/out_folder"
ln -s a.txt "$fixture/site/sub/in_site"
ln -s "$fixture/secret.txt" "$fixture/site/sub/index.html"
mkfifo "$fixture/site/fifo"

# "STATUS BODY" of a GET of each PATH, one line each, the path sent as it stands (no '..'
# folded by a client) and redirects not followed.
get() {
  python3 - "$port" "$@" <<'PY'
import http.client, sys
for path in sys.argv[2:]:
    connection = http.client.HTTPConnection("127.0.0.1", int(sys.argv[1]), timeout=10)
    try:
        connection.request("GET", path)
        response = connection.getresponse()
        body = response.read().decode(errors="replace").strip()
        print(response.status, body if response.status == 200 else "")
    except OSError as error:
        print("no answer:", error)
PY
}

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
(cd "$fixture/caller" && PORT=$port exec "$serve" ../site) >"$fixture/server.out" 2>"$fixture/server.err" &
server=$!
for _ in $(seq 100); do
  grep -q "http://127.0.0.1:$port/" "$fixture/server.out" 2>/dev/null && break
  kill -0 "$server" 2>/dev/null || break
  sleep 0.1
done
check "the server announces its address" grep -q "http://127.0.0.1:$port/" "$fixture/server.out"

# PATH, then what a GET of it answers.
cases=(
  "/|200 the show"                        # the site named relative to the caller's folder
  "/index.html|200 the show"
  "/sub/a.txt|200 a sub file"
  "/sub/in_site|200 a sub file"          # a link that stays inside the site
  "/out_file|404 "                       # a link out of the site
  "/out_folder/secret.txt|404 "          # a folder link out of the site
  "/sub/|404 "                           # an index.html that leads out of the site
  "/no_index/|404 "                      # a folder without index.html: no listing
  "/../secret.txt|404 "
  "/%2e%2e/secret.txt|404 "
  "/fifo|404 "                           # not a regular file
  "/index.html%00|404 "                  # a NUL byte, which no file name holds
  "/%00/index.html|404 "
  "/no_index|301 "                       # a folder's address without its slash
)
paths=("${cases[@]%%|*}")
mapfile -t answers < <(get "${paths[@]}")
for i in "${!cases[@]}"; do
  check "GET ${paths[i]} answers ${cases[i]#*|}" test "${answers[i]-}" = "${cases[i]#*|}"
done
check "the server still runs" kill -0 "$server"

# Refused ports: never started, one line naming the value.
for bad in 0 65536 99999999999999999999 --cgi 8000x ' 8000' $'8000\n'; do
  code=0
  PORT=$bad timeout 10 "$serve" "$fixture/site" >"$fixture/bad.out" 2>"$fixture/bad.err" </dev/null || code=$?
  check "PORT=${bad@Q} is refused in one line" \
    test $code -eq 2 -a "$(wc -l <"$fixture/bad.err")" -eq 1 -a ! -s "$fixture/bad.out"
done

[ $failures -eq 0 ] || { cat "$fixture/server.err" >&2; exit 1; }
