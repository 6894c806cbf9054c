"""The page's head fetch of the game's code on hosts other than the walk-through's own server:
one that sends index.wasm as application/octet-stream (streaming compilation refuses it, and the
page compiles the code once it has all come), and a bundle without index.wasm (the page's status
line says what is missing, rather than "Loading…" for ever). Part of the browser walk-through
(walkthrough.py)."""

import os
import shutil
import tempfile

import serve_web
from page_contract import FRAMES_PRESENTED

# The game has started once it has presented this many frames.
STARTED_FRAMES = 10


def sending_wasm_as_octet_stream(handler_class):
    """`handler_class` as a host that does not know the wasm's type."""

    class Handler(handler_class):
        def send_header(self, keyword, value):
            if keyword == "Content-Type" and value == "application/wasm":
                value = "application/octet-stream"
            super().send_header(keyword, value)

    return Handler


def opened(browser, directory, handler_class, ready, timeout=30):
    """The page served from `directory` by `handler_class`: what `ready` gives once it is true."""
    server = serve_web.serve(directory, handler_class=handler_class)
    page = browser.new_page()
    try:
        page.navigate("http://127.0.0.1:%d/" % server.server_address[1])
        return page.wait_for(ready, timeout=timeout)
    finally:
        # Firefox's pages (bidi.py) stay open until the browser closes.
        if hasattr(page, "close"):
            page.close()
        server.shutdown()
        server.server_close()


def check_other_hosts(checks, browser, bundle, handler_class):
    started = opened(browser, bundle, sending_wasm_as_octet_stream(handler_class),
                     "window.Module && %s > %d" % (FRAMES_PRESENTED, STARTED_FRAMES))
    checks.check("page: index.wasm sent as application/octet-stream: the game starts all the same", started)

    without = tempfile.mkdtemp(prefix="zephlit-no-wasm-")
    try:
        for name in os.listdir(bundle):
            path = os.path.join(bundle, name)
            if os.path.isfile(path) and not name.startswith("index.wasm"):
                shutil.copy2(path, without)
        said = opened(browser, without, handler_class,
                      "(text => text.includes('index.wasm') && text.includes('404') && text)"
                      "(document.getElementById('status').textContent)")
        checks.check("page: a bundle without index.wasm: the page's status line says so", said, repr(said))
    finally:
        shutil.rmtree(without, ignore_errors=True)
