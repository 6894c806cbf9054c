"""The game's web server (scripts/serve_web.py) as a browser meets it: asked for brotli, for gzip
or for neither, each file comes with the right Content-Encoding and Content-Type (the wasm as
application/wasm, which streaming compilation needs) and, decoded, its own bytes; all of them on
one HTTP/1.1 connection kept open. Once for a bundle whose files have their compressed copies
beside them (as scripts/web.sh makes them), once for files without, which the server
compresses itself, and once for files edited after their copies were made, whose stale copies
the server must pass over. Part of the browser walk-through's run (tests/web/run.sh).

    /usr/bin/python3 tests/web/serve_test.py BUNDLE_DIR

Prints a line per check; the last line is "web server: N passed, N failed"."""

import gzip
import http.client
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "scripts"))
import serve_web  # noqa: E402

FILES = {"index.html": "text/html; charset=utf-8", "index.js": "text/javascript", "index.wasm": "application/wasm"}
# What a browser asks for, and the encoding it gets.
REQUESTS = [("gzip, deflate, br", "br"), ("gzip, deflate", "gzip"), ("gzip, br;q=0", "gzip"), ("", None)]


def decoded(encoding, body):
    """The bytes `body` holds in `encoding`; None when it is not that encoding."""
    try:
        if encoding == "gzip":
            return gzip.decompress(body)
        if encoding == "br":
            return subprocess.run(["brotli", "-d", "-c"], input=body, stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, check=True).stdout
    except (OSError, EOFError, subprocess.CalledProcessError):
        return None
    return body


def check_bundle(check, directory, kind):
    server = serve_web.serve(directory)
    try:
        connection = http.client.HTTPConnection("127.0.0.1", server.server_address[1], timeout=30)
        connection.connect()
        first_socket = connection.sock
        for accept, encoding in REQUESTS:
            for name, content_type in FILES.items():
                with open(os.path.join(directory, name), "rb") as f:
                    expected = f.read()
                connection.request("GET", "/" + name, headers={"Accept-Encoding": accept} if accept else {})
                response = connection.getresponse()
                body = response.read()
                got = [response.status, response.getheader("Content-Type"), response.getheader("Content-Encoding")]
                what = "%s, %s asking %r" % (kind, name, accept)
                check("%s: %s, %s, encoding %s" % (what, 200, content_type, encoding), got == [200, content_type, encoding],
                      "got %r" % got)
                check("%s: the file's own bytes, decoded" % what, decoded(encoding, body) == expected,
                      "%d bytes sent" % len(body))
        check("%s: every answer on the one connection, kept open (HTTP/1.1)" % kind,
              connection.sock is first_socket and response.version == 11)
        check_validator(check, connection, kind)
        connection.close()
    finally:
        server.shutdown()
        server.server_close()


def check_validator(check, connection, kind):
    """A browser asking again for a file it holds, by its ETag, gets no body while the file is the
    same, and the file when its ETag is another's."""
    answers = []
    for tag in (None, "same", '"another"'):
        headers = {"Accept-Encoding": "br"}
        if tag:
            headers["If-None-Match"] = answers[0][1] if tag == "same" else tag
        connection.request("GET", "/index.js", headers=headers)
        response = connection.getresponse()
        answers.append([response.status, response.getheader("ETag"), len(response.read())])
    first, same, other = answers
    check("%s: index.js asked for again by its ETag: 304 with no body, by another ETag: 200 and the file" % kind,
          first[0] == 200 and first[1] and same[:2] == [304, first[1]] and same[2] == 0 and other == first,
          "answers %r" % answers)


def main():
    bundle = os.path.abspath(sys.argv[1])
    counts = {"passed": 0, "failed": 0}

    def check(name, ok, detail=""):
        counts["passed" if ok else "failed"] += 1
        print("server: %s  %s%s" % ("ok  " if ok else "FAIL", name, "" if ok else ": " + detail))
        return ok

    missing = [name + suffix for name in FILES for suffix in ("", ".br", ".gz")
               if not os.path.isfile(os.path.join(bundle, name + suffix))]
    if check("the bundle holds each file with its brotli and gzip copies", not missing, "missing %r" % missing):
        check_bundle(check, bundle, "copies beside")
    plain = tempfile.mkdtemp(prefix="zephlit-serve-")
    try:
        for name in FILES:
            shutil.copy(os.path.join(bundle, name), plain)
        check_bundle(check, plain, "no copies")
    finally:
        shutil.rmtree(plain, ignore_errors=True)
    if not missing:
        # Each file edited after its copies were made (a page changed by hand, the copies left
        # as they were): the copies are older and no longer its bytes, so the server compresses
        # the file itself.
        stale = tempfile.mkdtemp(prefix="zephlit-serve-")
        try:
            for name in FILES:
                for suffix in ("", ".br", ".gz"):
                    shutil.copy(os.path.join(bundle, name + suffix), stale)
                path = os.path.join(stale, name)
                with open(path, "ab") as f:
                    f.write(b"\n")
                edited = os.stat(path).st_mtime_ns
                for suffix in (".br", ".gz"):
                    os.utime(path + suffix, ns=(edited - 10**9, edited - 10**9))
            check_bundle(check, stale, "copies older than their files")
        finally:
            shutil.rmtree(stale, ignore_errors=True)
    print("web server: %d passed, %d failed" % (counts["passed"], counts["failed"]))
    return 1 if counts["failed"] else 0


if __name__ == "__main__":
    sys.exit(main())
