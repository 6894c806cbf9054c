"""A small client for Firefox's built-in WebDriver BiDi, over the websocket the browser opens with
--remote-debugging-port (at /session). Python's standard library only: Debian has no
geckodriver, and a websocket client is a page of code.

The page it drives offers the same calls as tests/support/web/cdp.py's, so one walk-through plays both
browsers."""

import base64
import json
import os
import re
import shutil
import socket
import struct
import subprocess
import tempfile
import threading
import time

from driver import PageCalls, ProtocolError, Replies, end_process


class WebSocket:
    """A client websocket (RFC 6455) carrying text messages, enough for one local browser."""

    def __init__(self, host, port, path):
        self.sock = socket.create_connection((host, port), timeout=30)
        key = base64.b64encode(os.urandom(16)).decode()
        request = ("GET %s HTTP/1.1\r\nHost: %s:%d\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                   "Sec-WebSocket-Key: %s\r\nSec-WebSocket-Version: 13\r\n\r\n" % (path, host, port, key))
        self.sock.sendall(request.encode())
        response = b""
        while b"\r\n\r\n" not in response:
            chunk = self.sock.recv(4096)
            if not chunk:
                raise ProtocolError("the browser closed the websocket handshake")
            response += chunk
        head, self._pending = response.split(b"\r\n\r\n", 1)
        if b" 101 " not in head.split(b"\r\n", 1)[0]:
            raise ProtocolError("websocket handshake refused: %s" % head.split(b"\r\n", 1)[0].decode())
        self.sock.settimeout(None)
        self._send_lock = threading.Lock()

    def _exactly(self, n):
        while len(self._pending) < n:
            chunk = self.sock.recv(65536)
            if not chunk:
                raise EOFError
            self._pending += chunk
        data, self._pending = self._pending[:n], self._pending[n:]
        return data

    def _frame(self, opcode, payload):
        # Frames from a client are masked, as the protocol requires.
        mask = os.urandom(4)
        n = len(payload)
        if n < 126:
            head = struct.pack("!BB", 0x80 | opcode, 0x80 | n)
        elif n < 65536:
            head = struct.pack("!BBH", 0x80 | opcode, 0x80 | 126, n)
        else:
            head = struct.pack("!BBQ", 0x80 | opcode, 0x80 | 127, n)
        masked = bytes(b ^ mask[i % 4] for i, b in enumerate(payload))
        with self._send_lock:
            self.sock.sendall(head + mask + masked)

    def send(self, text):
        self._frame(0x1, text.encode())

    def receive(self):
        """The next text message; raises EOFError once the connection is closed."""
        message = b""
        while True:
            first, second = self._exactly(2)
            opcode, n = first & 0x0F, second & 0x7F
            if n == 126:
                n = struct.unpack("!H", self._exactly(2))[0]
            elif n == 127:
                n = struct.unpack("!Q", self._exactly(8))[0]
            mask = self._exactly(4) if second & 0x80 else None
            payload = self._exactly(n)
            if mask:
                payload = bytes(b ^ mask[i % 4] for i, b in enumerate(payload))
            if opcode == 0x8:
                raise EOFError
            if opcode == 0x9:
                self._frame(0xA, payload)
                continue
            if opcode in (0x0, 0x1):
                message += payload
                if first & 0x80:
                    return message.decode()

    def close(self):
        try:
            self._frame(0x8, b"")
        except OSError:
            pass
        self.sock.close()


# Preferences of the fresh profile: downloads go straight into one folder without asking, and
# nothing talks to the network on its own.
PREFERENCES = {
    "browser.download.folderList": 2,
    "browser.download.useDownloadDir": True,
    "browser.download.always_ask_before_handling_new_types": False,
    "browser.download.alwaysOpenPanel": False,
    "browser.download.start_downloads_in_tmp_dir": False,
    "browser.shell.checkDefaultBrowser": False,
    "app.update.auto": False,
    "browser.startup.homepage_override.mstone": "ignore",
    "datareporting.policy.dataSubmissionEnabled": False,
    "toolkit.telemetry.reportingpolicy.firstRun": False,
}


class Browser(Replies):
    """One headless Firefox with a fresh profile on the X display `display`, and a BiDi session."""

    name = "firefox"

    def __init__(self, display, downloads, executable="firefox-esr", window=(1400, 1200), prefs=None, env=None):
        """`prefs` and `env` add preferences and environment variables for this browser alone."""
        self.profile = tempfile.mkdtemp(prefix="zephlit-firefox-")
        self.downloads = downloads
        self.display = display
        prefs = dict(PREFERENCES, **(prefs or {}))
        prefs["browser.download.dir"] = downloads
        with open(os.path.join(self.profile, "user.js"), "w") as f:
            for name, value in prefs.items():
                f.write("user_pref(%s, %s);\n" % (json.dumps(name), json.dumps(value)))
        env = dict(os.environ, DISPLAY=display, MOZ_HEADLESS="1", **(env or {}))
        self.log = tempfile.TemporaryFile()
        self.process = subprocess.Popen(
            [executable, "--headless", "--no-remote", "--profile", self.profile,
             "--width", str(window[0]), "--height", str(window[1]),
             "--remote-debugging-port", "0", "about:blank"],
            env=env, stdin=subprocess.DEVNULL, stdout=self.log, stderr=self.log)
        port = self._listening_port()
        self.ws = WebSocket("127.0.0.1", port, "/session")
        Replies.__init__(self)
        self._events = []
        threading.Thread(target=self._read, daemon=True).start()
        self.send("session.new", {"capabilities": {}})
        self.send("session.subscribe", {"events": ["log.entryAdded"]})

    def _listening_port(self, timeout=60.0):
        # Port 0: Firefox picks a free one and names it on its standard error.
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            self.log.seek(0)
            found = re.search(rb"WebDriver BiDi listening on ws://[^:]+:(\d+)", self.log.read())
            if found:
                return int(found.group(1))
            if self.process.poll() is not None:
                break
            time.sleep(0.1)
        self.log.seek(0)
        raise ProtocolError("Firefox did not open its BiDi port: %s" % self.log.read()[-2000:].decode(errors="replace"))

    def _read(self):
        while True:
            try:
                data = json.loads(self.ws.receive())
            except (EOFError, OSError):
                break
            with self._changed:
                if data.get("type") == "event":
                    self._events.append(data)
                elif "id" in data:
                    self._replies[data["id"]] = data
                self._changed.notify_all()
        with self._changed:
            self._closed = True
            self._changed.notify_all()

    def send(self, method, params=None, timeout=30.0):
        message_id = self._new_id()
        self.ws.send(json.dumps({"id": message_id, "method": method, "params": params or {}}))
        reply = self._reply(message_id, method, timeout)
        if reply.get("type") == "error":
            raise ProtocolError("%s: %s: %s" % (method, reply.get("error"), reply.get("message")))
        return reply.get("result", {})

    def events(self, method):
        with self._lock:
            return [e["params"] for e in self._events if e["method"] == method]

    def new_page(self):
        tree = self.send("browsingContext.getTree", {"maxDepth": 0})
        return Page(self, tree["contexts"][0]["context"])

    def close(self):
        try:
            self.send("browser.close", timeout=5.0)
        except (ProtocolError, OSError):
            pass
        self.ws.close()
        end_process(self.process, 15)
        self.log.close()
        shutil.rmtree(self.profile, ignore_errors=True)


# WebDriver's code points for the keys the game uses.
KEYS = {"Up": "\ue013", "Escape": "\ue00c", "F12": "\ue03c", "Control": "\ue009",
        "Down": "\ue015", "Left": "\ue012", "Right": "\ue014", "Space": " ", "F": "f",
        "Enter": "\ue007", "Tab": "\ue004"}


class Page(PageCalls):
    """A tab (a top-level browsing context) of the session."""

    # A press held across a few frames: one that starts and ends between two frames is not seen.
    HOLD = 0.1
    # Firefox grants fullscreen only to the tab that has the system's focus, which no tab of a
    # headless Firefox has: requestFullscreen() is refused ("Fullscreen request denied").
    NO_FULLSCREEN = "headless Firefox refuses fullscreen (no tab has the system's focus)"

    def __init__(self, browser, context):
        self.browser = browser
        self.context = context
        self.other = None
        self.downloaded = set()

    def send(self, method, params=None, timeout=30.0):
        return self.browser.send(method, params, timeout=timeout)

    def add_script_before_page(self, source):
        self.send("script.addPreloadScript", {"functionDeclaration": "() => {\n%s\n}" % source,
                                              "contexts": [self.context]})

    def navigate(self, url):
        self.send("browsingContext.navigate", {"context": self.context, "url": url, "wait": "none"})

    def frame_realm(self):
        """The page's first frame (a browsing context of its own), for evaluate's `realm`."""
        tree = self.send("browsingContext.getTree", {"root": self.context})["contexts"][0]
        if not tree.get("children"):
            raise ProtocolError("the page has no frame yet")
        return tree["children"][0]["context"]

    def evaluate(self, expression, timeout=30.0, realm=None):
        """The value of a JavaScript expression in the page, or in the frame given (promises are
        awaited)."""
        # The value comes back as JSON text: BiDi's own serialisation of objects is verbose.
        wrapped = "(async () => JSON.stringify(await (%s)))()" % expression
        result = self.send("script.evaluate", {
            "expression": wrapped, "target": {"context": realm or self.context}, "awaitPromise": True,
            "resultOwnership": "none"}, timeout=timeout + 5.0)
        if result.get("type") == "exception":
            raise ProtocolError("page threw: %s" % result["exceptionDetails"].get("text"))
        value = result["result"]
        return json.loads(value["value"]) if value.get("type") == "string" else None

    def _keys(self, actions):
        self.send("input.performActions", {"context": self.context, "actions": [
            {"type": "key", "id": "keyboard", "actions": actions}]})

    def key(self, name, kind):
        """kind: "down" or "up"."""
        self._keys([{"type": "keyDown" if kind == "down" else "keyUp", "value": KEYS[name]}])

    def press(self, name, hold=HOLD):
        self.key(name, "down")
        time.sleep(hold)
        self.key(name, "up")

    def press_with_control(self, name, hold=HOLD):
        self._keys([{"type": "keyDown", "value": KEYS["Control"]}, {"type": "keyDown", "value": KEYS[name]}])
        time.sleep(hold)
        self._keys([{"type": "keyUp", "value": KEYS[name]}, {"type": "keyUp", "value": KEYS["Control"]}])

    def _pointer(self, actions):
        self.send("input.performActions", {"context": self.context, "actions": [
            {"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"}, "actions": actions}]})

    def move(self, x, y):
        self._pointer([{"type": "pointerMove", "x": x, "y": y, "origin": "viewport"}])

    def click(self, x, y, hold=HOLD):
        self.move(x, y)
        time.sleep(hold)
        self._pointer([{"type": "pointerDown", "button": 0}])
        time.sleep(hold)
        self._pointer([{"type": "pointerUp", "button": 0}])

    def screenshot(self, box=None):
        """A PNG of the viewport, or of the box [left, top, width, height] in it."""
        params = {"context": self.context}
        if box:
            params["clip"] = {"type": "box", "x": box[0], "y": box[1], "width": box[2], "height": box[3]}
        return base64.b64decode(self.send("browsingContext.captureScreenshot", params)["data"])

    def hide_behind_another_tab(self):
        self.other = self.send("browsingContext.create", {"type": "tab", "background": False})["context"]

    def show_again(self):
        self.send("browsingContext.close", {"context": self.other})
        self.send("browsingContext.activate", {"context": self.context})

    def wait_download(self, predicate, timeout=30.0):
        """The name of the next file in the downloads folder that passes `predicate`, once complete;
        (None, names seen) when none comes."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            names = os.listdir(self.browser.downloads)
            for name in names:
                # Firefox writes into a ".part" file beside the download until it is complete.
                if (predicate(name) and name not in self.downloaded and name + ".part" not in names
                        and os.path.getsize(os.path.join(self.browser.downloads, name)) > 0):
                    self.downloaded.add(name)
                    return name, None
            time.sleep(0.1)
        return None, sorted(os.listdir(self.browser.downloads))

    def console_lines(self):
        return [e["text"] for e in self.browser.events("log.entryAdded")
                if e.get("type") == "console" and e.get("method") == "log"]

    def console_problems(self):
        return ["%s: %s" % (e.get("type"), e.get("text")) for e in self.browser.events("log.entryAdded")
                if e.get("level") in ("error", "warn")]
