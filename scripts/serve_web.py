"""Serves the browser build as static web hosts do: gzip-compressed to browsers that accept it,
the wasm as application/wasm (which streaming compilation requires), nothing cached.

    /usr/bin/python3 scripts/serve_web.py DIRECTORY PORT      (on 127.0.0.1 only)

Also imported by the browser walk-through and the benchmark, which serve on a port the system
picks (`serve(directory)`)."""

import functools
import gzip
import http.server
import os
import sys
import threading

TYPES = {".html": "text/html; charset=utf-8", ".js": "text/javascript", ".wasm": "application/wasm",
         ".data": "application/octet-stream", ".png": "image/png", ".zip": "application/zip"}
# Already compressed: sent as they are.
STORED = {".png", ".zip"}


class Handler(http.server.SimpleHTTPRequestHandler):
    # The compressed copies, by path and modification time: each file is compressed once.
    compressed = {}
    lock = threading.Lock()

    def log_message(self, *args):
        if self.server.verbose:
            super().log_message(*args)

    def do_GET(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        extension = os.path.splitext(path)[1]
        if not os.path.isfile(path) or extension not in TYPES:
            # Directory listings, errors and anything else: as the standard server does them.
            return super().do_GET()
        with open(path, "rb") as f:
            body = f.read()
        accepts = "gzip" in self.headers.get("Accept-Encoding", "")
        self.send_response(200)
        self.send_header("Content-Type", TYPES[extension])
        self.send_header("Cache-Control", "no-cache")
        if accepts and extension not in STORED:
            body = self.gzipped(path, body)
            self.send_header("Content-Encoding", "gzip")
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def gzipped(self, path, body):
        key = (path, os.stat(path).st_mtime_ns)
        with self.lock:
            if key not in self.compressed:
                self.compressed[key] = gzip.compress(body, 9, mtime=0)
            return self.compressed[key]


def serve(directory, port=0, verbose=False):
    """Serves `directory` on 127.0.0.1 from a thread of its own; returns the server (its
    server_address names the port)."""
    handler = functools.partial(Handler, directory=directory)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
    server.verbose = verbose
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def main():
    directory, port = sys.argv[1], int(sys.argv[2])
    server = serve(directory, port, verbose=True)
    try:
        threading.Event().wait()
    except KeyboardInterrupt:
        server.shutdown()


if __name__ == "__main__":
    main()
