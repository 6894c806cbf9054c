"""A small client for WebKitGTK's WebDriver (WebKitWebDriver, Debian's webkit2gtk-driver), which
drives its MiniBrowser on an X display of the walk-through's own: W3C WebDriver over HTTP, with
Python's standard library only.

The page it drives offers the calls of tests/support/web/cdp.py's that WebDriver has: WebDriver has no
script to run before a page's own, so the walk-through's server writes those into the page as it
sends it (`Injector`), and no console log (nor does MiniBrowser write its console in automation
mode), so a WebKit2 view of our own plays the page once more and writes its console
(webkit_console.py). What it cannot do (downloads, a tab hidden behind another) the
walk-through leaves out in WebKit, saying so."""

import base64
import io
import json
import os
import re
import socket
import subprocess
import tempfile
import time
import urllib.error
import urllib.request

from driver import PageCalls, ProtocolError, end_process

MINIBROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser"

# WebDriver's key values for the keys the walk-through presses.
KEYS = {"Up": "\ue013", "Down": "\ue015", "Escape": "\ue00c", "F12": "\ue03c", "Control": "\ue009",
        "Space": " ", "F": "f", "Enter": "\ue007", "Tab": "\ue004"}


class Injector:
    """The scripts to run before each page's own, written into every HTML page the walk-through's
    server sends (its own pages and the game's in a host's frame alike), as the first thing in
    its head."""

    def __init__(self):
        self.scripts = []

    def handler(self, base, compress):
        """A subclass of the server's handler class `base` that writes the scripts in, compressing
        the page with `compress(encoding, body)`."""
        injector = self

        class Handler(base):
            def body(self, path, encoding):
                if not path.endswith(".html") or not injector.scripts:
                    return super().body(path, encoding)
                with open(path, "rb") as f:
                    page = f.read()
                scripts = b"".join(b"<script>\n" + s.encode() + b"\n</script>\n" for s in injector.scripts)
                page = re.sub(rb"<head>\n?", lambda m: m.group(0) + scripts, page, count=1)
                return compress(encoding, page) if encoding else page

        return Handler


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Browser:
    """One MiniBrowser in automation mode on `display`, through its own WebKitWebDriver."""

    name = "webkit"

    def __init__(self, display, injector, window=(1400, 1200)):
        self.injector = injector
        self.display = display
        self.port = free_port()
        self.log = tempfile.NamedTemporaryFile(prefix="zephlit-webkit-", suffix=".log", delete=False)
        env = dict(os.environ, DISPLAY=display)
        # Software GL for WebGL on the X server, as Firefox's; no compositing of its own beyond it.
        env.setdefault("LIBGL_ALWAYS_SOFTWARE", "1")
        self.process = subprocess.Popen(["WebKitWebDriver", "--port=%d" % self.port], env=env,
                                        stdout=self.log, stderr=subprocess.STDOUT)
        deadline = time.monotonic() + 30
        while True:
            try:
                self._call("GET", "/status")
                break
            except (OSError, ProtocolError):
                if time.monotonic() > deadline or self.process.poll() is not None:
                    self.close()
                    raise RuntimeError("WebKitWebDriver did not start")
                time.sleep(0.1)
        capabilities = {"capabilities": {"alwaysMatch": {"webkitgtk:browserOptions": {
            "binary": MINIBROWSER,
            "args": ["--automation", "--enable-write-console-messages-to-stdout=true",
                     "--geometry=%dx%d" % window]}}}}
        self.session = self._call("POST", "/session", capabilities, timeout=60)["sessionId"]
        self.send("POST", "/window/rect", {"width": window[0], "height": window[1]})
        self.page = None

    def _call(self, method, path, body=None, timeout=30.0):
        data = json.dumps(body if body is not None else {}).encode() if method == "POST" else None
        request = urllib.request.Request("http://127.0.0.1:%d%s" % (self.port, path), data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=timeout) as response:
                return json.loads(response.read() or b"{}").get("value")
        except urllib.error.HTTPError as error:
            try:
                value = json.loads(error.read()).get("value", {})
            except ValueError:
                value = {}
            raise ProtocolError("%s %s: %s %s" % (method, path, value.get("error"), value.get("message")))
        except socket.timeout:
            raise ProtocolError("%s %s: no answer" % (method, path))

    def send(self, method, path, body=None, timeout=30.0):
        return self._call(method, "/session/%s%s" % (self.session, path), body, timeout)

    def new_page(self):
        """The session's one window: WebDriver plays one page at a time here. A new page starts
        with no scripts before its own."""
        if self.page is None:
            self.page = Page(self)
        self.injector.scripts.clear()
        return self.page

    def close(self):
        try:
            if getattr(self, "session", None):
                self._call("DELETE", "/session/%s" % self.session, timeout=10)
        except (OSError, ProtocolError):
            pass
        self.process.terminate()
        end_process(self.process, 10)
        os.unlink(self.log.name)


# WebKit's console lines: "CONSOLE <LEVEL> <text>" for the page's own console calls, "CONSOLE
# <SOURCE> <LEVEL> <text>" for the engine's (RENDERING for WebGL, NETWORK...).
CONSOLE_LINE = re.compile(r"CONSOLE (?:(\w+) )??(LOG|INFO|DEBUG|WARN|ERROR) (.*)$")
HERE = os.path.dirname(os.path.abspath(__file__))


class Page(PageCalls):
    # A press held across a few frames, which WebKit on the CPU gives at 40 a second.
    HOLD = 0.2

    def __init__(self, browser):
        self.browser = browser
        self.realm = None
        self.game_url = None
        self.console = None

    def add_script_before_page(self, source):
        self.browser.injector.scripts.append(source)

    def navigate(self, url):
        self.realm = None
        if self.game_url is None and url.startswith("http"):
            self.game_url = url
        self.browser.send("POST", "/url", {"url": url}, timeout=60)

    def close(self):
        """Leaves the page for an empty one, its scripts before pages forgotten."""
        self.browser.injector.scripts.clear()
        self.realm = None
        self.browser.send("POST", "/url", {"url": "about:blank"})

    def frame_realm(self):
        return "frame"

    def evaluate(self, expression, timeout=30.0, realm=None):
        """The value of a JavaScript expression in the page, or in its first frame (promises are
        awaited, as WebDriver does)."""
        if realm != self.realm:
            self.browser.send("POST", "/frame/parent" if realm is None else "/frame",
                              None if realm is None else {"id": 0})
            self.realm = realm
        try:
            return self.browser.send("POST", "/execute/sync",
                                     {"script": "return (%s);" % expression, "args": []}, timeout=timeout + 5)
        except ProtocolError as error:
            if realm is not None:
                # A frame being replaced: found afresh next time.
                self.browser.send("POST", "/frame/parent")
                self.realm = None
            raise ProtocolError("page threw: %s" % error)

    def _actions(self, actions, keys=False):
        # The pointer's positions are the top page's, as the other drivers take them; keys go to
        # the frame that has the focus, as a keyboard's do (WebKit's WebDriver sends both to the
        # browsing context it is switched to).
        self.browser.send("POST", "/frame", {"id": None})
        self.realm = None
        if keys and self.evaluate("document.activeElement && document.activeElement.tagName === 'IFRAME'"):
            self.evaluate("1", realm="frame")
        self.browser.send("POST", "/actions", {"actions": actions})

    def key(self, name, kind):
        self._actions([{"type": "key", "id": "keyboard",
                        "actions": [{"type": "keyDown" if kind == "down" else "keyUp", "value": KEYS[name]}]}],
                      keys=True)

    def press(self, name, hold=HOLD):
        self.key(name, "down")
        time.sleep(hold)
        self.key(name, "up")

    def press_with_control(self, name, hold=HOLD):
        self.key("Control", "down")
        self.key(name, "down")
        time.sleep(hold)
        self.key(name, "up")
        self.key("Control", "up")

    def _pointer(self, steps):
        self._actions([{"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"}, "actions": steps}])

    def move(self, x, y):
        self._pointer([{"type": "pointerMove", "origin": "viewport", "x": int(x), "y": int(y), "duration": 0}])

    def click(self, x, y, hold=HOLD):
        self.move(x, y)
        time.sleep(hold)
        self._pointer([{"type": "pointerDown", "button": 0}])
        time.sleep(hold)
        self._pointer([{"type": "pointerUp", "button": 0}])

    def screenshot(self, box=None):
        """A PNG of the page as shown, or of the box [left, top, width, height] in it."""
        from PIL import Image
        png = base64.b64decode(self.browser.send("GET", "/screenshot"))
        if not box:
            return png
        with Image.open(io.BytesIO(png)) as shot:
            left, top = round(box[0]), round(box[1])
            part = shot.crop((left, top, left + round(box[2]), top + round(box[3])))
            out = io.BytesIO()
            part.save(out, "PNG")
            return out.getvalue()

    def _console(self):
        """The game's console in WebKit, read once: its first page played in a WebKit2 view of our
        own (webkit_console.py) on the same display, from the splash into play."""
        if self.console is None:
            env = dict(os.environ, DISPLAY=self.browser.display)
            run = subprocess.run(["/usr/bin/python3", os.path.join(HERE, "webkit_console.py"), self.game_url],
                                 env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                 errors="replace", timeout=120)
            lines = run.stdout.splitlines()
            self.console = [m.groups() for m in map(CONSOLE_LINE.search, lines) if m]
            if not lines or lines[-1] != "played":
                self.console.append(("TEST", "ERROR", "the console's own view did not play the game: %s" % lines[-3:]))
        return self.console

    def console_lines(self):
        return [text for source, level, text in self._console() if source is None and level == "LOG"]

    def console_problems(self):
        return ["%s %s: %s" % (source or "JS", level, text) for source, level, text in self._console()
                if level in ("WARN", "ERROR")]
