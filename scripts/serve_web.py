"""Serves the browser build as static web hosts do: brotli-compressed to browsers that accept it,
gzip-compressed to the others that accept that, the wasm as application/wasm (which streaming
compilation requires), nothing cached without asking (each answer has an ETag, and a browser's
request for a file it holds gets "304 Not Modified" when the file is the same), over HTTP/1.1 connections kept open for the next file.

    /usr/bin/python3 scripts/serve_web.py DIRECTORY PORT      (on 127.0.0.1 only)

A file's compressed copy beside it (index.js.br, index.js.gz, as scripts/web.sh makes them for
hosts that serve such copies) is sent as it is; a file without one is compressed once, here
(brotli by Debian's `brotli` command). Also imported by the browser walk-through and the
benchmark, which serve on a port the system picks (`serve(directory)`)."""

import argparse
import functools
import gzip
import hashlib
import http.server
import os
import subprocess
import sys
import threading

TYPES = {".html": "text/html; charset=utf-8", ".js": "text/javascript", ".wasm": "application/wasm",
         ".data": "application/octet-stream", ".png": "image/png", ".zip": "application/zip",
         ".svg": "image/svg+xml", ".webmanifest": "application/manifest+json"}
# Already compressed: sent as they are.
STORED = {".png", ".zip"}
# The suffix of a file's compressed copy, by encoding.
SUFFIXES = {"br": ".br", "gzip": ".gz"}


def accepted(header):
    """The content codings an Accept-Encoding header accepts: those named, unless given q=0."""
    codings = set()
    for part in header.split(","):
        name, *params = [field.strip() for field in part.split(";")]
        quality = 1.0
        for param in params:
            key, _, value = param.partition("=")
            if key.strip().lower() == "q":
                try:
                    quality = float(value)
                except ValueError:
                    quality = 0.0
        if name and quality > 0:
            codings.add(name.lower())
    return codings


def compress(encoding, body):
    if encoding == "gzip":
        return gzip.compress(body, 9, mtime=0)
    return subprocess.run(["brotli", "-c", "-q", "11"], input=body, stdout=subprocess.PIPE, check=True).stdout


class Handler(http.server.SimpleHTTPRequestHandler):
    # Keep-alive: a page's files come one after another on the connections already open, with no
    # new connection's round trip each.
    protocol_version = "HTTP/1.1"
    # The compressed copies made here, by path, encoding and modification time: once each.
    compressed = {}
    lock = threading.Lock()

    def log_message(self, *args):
        if self.server.verbose:
            super().log_message(*args)

    def do_GET(self):
        # Each file's GETs are counted, for the checks that a page asks for its files once.
        with self.lock:
            self.server.gets.append(self.path)
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        extension = os.path.splitext(path)[1]
        if not os.path.isfile(path) or extension not in TYPES:
            # Directory listings, errors and anything else: as the standard server does them.
            return super().do_GET()
        codings = accepted(self.headers.get("Accept-Encoding", ""))
        encoding = None
        if extension not in STORED:
            encoding = next((name for name in self.server.encodings if name in codings), None)
        body = self.body(path, encoding)
        # A validator, as static hosts send one: a browser asking again for a file it has (its
        # icons, its manifest) is answered without the body when the file is the same.
        tag = '"%s"' % hashlib.sha256(body).hexdigest()[:20]
        unchanged = tag in [t.strip() for t in self.headers.get("If-None-Match", "").split(",")]
        self.send_response(304 if unchanged else 200)
        self.send_header("Content-Type", TYPES[extension])
        self.send_header("Cache-Control", "no-cache")
        self.send_header("ETag", tag)
        if encoding:
            self.send_header("Content-Encoding", encoding)
        self.send_header("Vary", "Accept-Encoding")
        if unchanged:
            self.end_headers()
            return
        with self.lock:
            self.server.bodies.append(self.path)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def body(self, path, encoding):
        """The file's bytes in `encoding` (None: as they are): its compressed copy beside it when
        that is as new as the file, else compressed here."""
        if encoding is None:
            with open(path, "rb") as f:
                return f.read()
        suffix = SUFFIXES[encoding]
        modified = os.stat(path).st_mtime_ns
        if os.path.isfile(path + suffix) and os.stat(path + suffix).st_mtime_ns >= modified:
            with open(path + suffix, "rb") as f:
                return f.read()
        key = (path, encoding, modified)
        with self.lock:
            if key not in self.compressed:
                with open(path, "rb") as f:
                    self.compressed[key] = compress(encoding, f.read())
            return self.compressed[key]


def serve(directory, port=0, verbose=False, encodings=("br", "gzip"), handler_class=Handler):
    """Serves `directory` on 127.0.0.1 from a thread of its own; returns the server (its
    server_address names the port). `encodings`: those to send, best first (the benchmark also
    measures a host that sends gzip only). `handler_class`: Handler or a test's subclass of it."""
    handler = functools.partial(handler_class, directory=directory)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
    server.verbose = verbose
    server.encodings = list(encodings)
    server.gets = []
    # The paths answered with their body (not "304 Not Modified").
    server.bodies = []
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def main():
    parser = argparse.ArgumentParser(description="Serves the browser build on 127.0.0.1, compressed as static "
                                     "web hosts send it.")
    parser.add_argument("directory", help="the folder to serve (build-web/)")
    parser.add_argument("port", type=int, help="the port to listen on")

    # One line for an argument it does not take, as the project's other scripts give.
    def refuse(message):
        sys.stderr.write(f"serve_web: error: {message} (usage: {parser.format_usage().strip()[7:]})\n")
        sys.exit(2)

    parser.error = refuse
    for argument in sys.argv[1:]:
        if argument.startswith("-") and argument not in ("-h", "--help"):
            refuse(f"unknown option {argument}")
    args = parser.parse_args()
    directory, port = args.directory, args.port
    server = serve(directory, port, verbose=True)
    try:
        threading.Event().wait()
    except KeyboardInterrupt:
        server.shutdown()


if __name__ == "__main__":
    main()
