"""Names a browser build by its files' content and writes the name into its page, where the page
hands it to its offline worker (platform/web/offline.js): a release whose files differ in any
byte has another name, and a browser that stored the last one picks the new one up.

    python3 scripts/web_build_name.py BUILD_WEB      (scripts/web.sh runs it; prints the name)

The name is the first 16 hex digits of a SHA-256 over each file's name and bytes, the page taken
with the name left empty, so that naming it again gives the same name."""

import hashlib
import os
import re
import sys

# Every file the worker stores, and the worker itself.
FILES = ["index.html", "index.js", "index.wasm", "offline.js", "manifest.webmanifest", "icons/favicon.svg",
         "icons/favicon-32.png", "icons/apple-touch-icon.png", "icons/icon-192.png", "icons/icon-512.png",
         "icons/icon-maskable-512.png"]
NAME = re.compile(rb'(<meta name="zephlit-build" content=")[0-9a-f]*(">)')
DIGITS = 16


def name_build(folder):
    page_path = os.path.join(folder, "index.html")
    with open(page_path, "rb") as f:
        page = f.read()
    if len(NAME.findall(page)) != 1:
        sys.exit("web_build_name: %s has no single <meta name=\"zephlit-build\">" % page_path)
    unnamed = NAME.sub(rb"\1\2", page)
    digest = hashlib.sha256()
    for name in FILES:
        if name == "index.html":
            body = unnamed
        else:
            path = os.path.join(folder, name)
            if not os.path.isfile(path):
                sys.exit("web_build_name: %s is missing" % path)
            with open(path, "rb") as f:
                body = f.read()
        digest.update(b"%s\0%d\0" % (name.encode(), len(body)))
        digest.update(body)
    build = digest.hexdigest()[:DIGITS]
    named = NAME.sub(rb"\g<1>" + build.encode() + rb"\2", page)
    if named != page:
        with open(page_path, "wb") as f:
            f.write(named)
    return build


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: python3 scripts/web_build_name.py BUILD_WEB")
    print(name_build(sys.argv[1]))
