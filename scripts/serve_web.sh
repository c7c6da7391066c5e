#!/usr/bin/env bash
# Serves the web build (build-web/site of this repository, or the folder given, relative to the
# caller's folder) on this machine only, and prints the address. PORT chooses the port (default
# 8000). Only the site's regular files are served: no folder listings, and no link that leads
# out of the site.
#
#   scripts/serve_web.sh [SITE]
set -euo pipefail

me=serve_web

case ${1:-} in
  --help | -h)
    echo "usage: scripts/serve_web.sh [SITE]   (PORT=N for another port than 8000)"
    exit 0 ;;
esac
[ $# -le 1 ] || { echo "$me: one site folder only (see 'scripts/serve_web.sh --help')" >&2; exit 2; }
site=${1:-$(dirname "$0")/../build-web/site}
port=${PORT:-8000}
if ! [[ $port =~ ^[1-9][0-9]{0,4}$ ]] || ((port > 65535)); then
  echo "$me: PORT wants a port number from 1 to 65535, not ${port@Q}" >&2
  exit 2
fi
[ -f "$site/index.html" ] || { echo "$me: no site in ${site@Q}; run scripts/build_web.sh" >&2; exit 1; }

exec python3 -c '
import functools, http.server, os, stat, sys
from http import HTTPStatus
from urllib.parse import urlsplit

site = os.path.realpath(sys.argv[1])
port = int(sys.argv[2])


def inside_site(real):
    return os.path.commonpath([site, real]) == site


class SiteHandler(http.server.SimpleHTTPRequestHandler):
    """Serves regular files whose real path lies inside the site; a folder only through its index.html."""

    def send_head(self):
        translated = self.translate_path(self.path)
        if "\0" in translated:  # no file name holds a NUL byte
            return self.refuse()
        real = os.path.realpath(translated)
        if os.path.isdir(real) and inside_site(real):
            if not urlsplit(self.path).path.endswith("/"):
                return super().send_head()  # the redirect to "folder/", which relative links need
            real = os.path.realpath(os.path.join(real, "index.html"))
        if not inside_site(real):
            return self.refuse()
        # Without blocking: opening a FIFO would wait for a writer.
        try:
            descriptor = os.open(real, os.O_RDONLY | os.O_NONBLOCK)
        except OSError:
            return self.refuse()
        status = os.fstat(descriptor)
        if not stat.S_ISREG(status.st_mode):
            os.close(descriptor)
            return self.refuse()
        file = os.fdopen(descriptor, "rb")
        self.send_response(HTTPStatus.OK)
        self.send_header("Content-type", self.guess_type(real))
        self.send_header("Content-Length", str(status.st_size))
        self.send_header("Last-Modified", self.date_time_string(status.st_mtime))
        self.end_headers()
        return file

    def refuse(self):
        self.send_error(HTTPStatus.NOT_FOUND, "File not found")
        return None

    def list_directory(self, path):
        return self.refuse()


try:
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), functools.partial(SiteHandler, directory=site))
except OSError as error:
    sys.exit(f"serve_web: cannot listen on 127.0.0.1:{port}: {error.strerror}")
print(f"serve_web: the show is at http://127.0.0.1:{port}/ (Ctrl-C stops the server)", flush=True)
try:
    server.serve_forever()
except KeyboardInterrupt:
    pass
' "$site" "$port"
