"""A small client for Chromium's DevTools protocol, over the pipe the browser opens with
--remote-debugging-pipe (file descriptors 3 and 4, one JSON message per NUL-terminated chunk).
Python's standard library only: no websocket to speak, no port to find."""

import base64
import json
import os
import shutil
import subprocess
import tempfile
import threading
import time

from driver import PageCalls, ProtocolError, Replies, end_process


def chromium_flags(user_data_dir):
    flags = [
        "--headless=new",
        # WebGL on the CPU: ANGLE over SwiftShader; the compositor on the CPU keeps 60 frames
        # per second on a small machine.
        "--use-gl=angle",
        "--use-angle=swiftshader",
        "--enable-unsafe-swiftshader",
        "--disable-gpu-compositing",
        "--user-data-dir=" + user_data_dir,
        "--no-first-run",
        "--no-default-browser-check",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
        "--remote-debugging-pipe",
        "--window-size=1400,1200",
    ]
    # Chromium's sandbox refuses to run as root; a normal user keeps it.
    if os.geteuid() == 0:
        flags.append("--no-sandbox")
    return flags


class Browser(Replies):
    """One headless Chromium with a fresh profile, and the protocol connection to it. Downloads
    go into the folder `downloads`, when given."""

    name = "chromium"

    def __init__(self, executable="chromium", extra_flags=(), downloads=None):
        self.profile = tempfile.mkdtemp(prefix="zephlit-chromium-")
        to_browser_r, to_browser_w = os.pipe()
        from_browser_r, from_browser_w = os.pipe()

        def give_pipes():
            # The browser reads commands on fd 3 and writes replies and events on fd 4. Copies
            # first, so that placing one end cannot overwrite the other; only these two are
            # inheritable, every other descriptor of ours closes on exec.
            commands, replies = os.dup(to_browser_r), os.dup(from_browser_w)
            os.dup2(commands, 3)
            os.dup2(replies, 4)

        self.process = subprocess.Popen(
            [executable] + chromium_flags(self.profile) + list(extra_flags) + ["about:blank"],
            close_fds=False,
            preexec_fn=give_pipes,
            stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
        )
        os.close(to_browser_r)
        os.close(from_browser_w)
        self._out = os.fdopen(to_browser_w, "wb", buffering=0)
        self._in = os.fdopen(from_browser_r, "rb", buffering=0)
        Replies.__init__(self)
        self._events = []
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        if downloads:
            self.send("Browser.setDownloadBehavior",
                      {"behavior": "allow", "downloadPath": downloads, "eventsEnabled": True})

    def new_page(self):
        return Page(self)

    def _read(self):
        pending = b""
        while True:
            chunk = self._in.read(65536)
            if not chunk:
                break
            pending += chunk
            while b"\0" in pending:
                message, pending = pending.split(b"\0", 1)
                data = json.loads(message)
                with self._changed:
                    if "id" in data:
                        self._replies[data["id"]] = data
                    else:
                        self._events.append(data)
                    self._changed.notify_all()
        with self._changed:
            self._closed = True
            self._changed.notify_all()

    def send(self, method, params=None, session=None, timeout=30.0):
        message_id = self._new_id()
        message = {"id": message_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        self._out.write(json.dumps(message).encode() + b"\0")
        reply = self._reply(message_id, method, timeout)
        if "error" in reply:
            raise ProtocolError("%s: %s" % (method, reply["error"].get("message")))
        return reply.get("result", {})

    def events(self, method=None):
        """Every event received so far (of one method, when given)."""
        with self._lock:
            return [e for e in self._events if method is None or e["method"] == method]

    def wait_event(self, method, predicate=lambda e: True, timeout=30.0):
        deadline = time.monotonic() + timeout
        seen = 0
        with self._changed:
            while True:
                for event in self._events[seen:]:
                    if event["method"] == method and predicate(event):
                        return event
                seen = len(self._events)
                left = deadline - time.monotonic()
                if self._closed or left <= 0:
                    return None
                self._changed.wait(left)

    def close(self):
        try:
            self.send("Browser.close", timeout=5.0)
        except (ProtocolError, OSError):
            pass
        end_process(self.process, 10)
        shutil.rmtree(self.profile, ignore_errors=True)


class Page(PageCalls):
    """A tab, attached with its own session; every call goes to that tab."""

    def __init__(self, browser):
        self.browser = browser
        target = browser.send("Target.createTarget", {"url": "about:blank"})
        self.target_id = target["targetId"]
        attached = browser.send("Target.attachToTarget", {"targetId": self.target_id, "flatten": True})
        self.session = attached["sessionId"]
        for domain in ("Page", "Runtime", "Log"):
            self.send(domain + ".enable")

    def send(self, method, params=None, timeout=30.0):
        return self.browser.send(method, params, session=self.session, timeout=timeout)

    def events(self, method):
        return [e["params"] for e in self.browser.events(method) if e.get("sessionId") == self.session]

    def add_script_before_page(self, source):
        self.send("Page.addScriptToEvaluateOnNewDocument", {"source": source})

    def close(self):
        self.browser.send("Target.closeTarget", {"targetId": self.target_id})

    def navigate(self, url):
        self.send("Page.navigate", {"url": url})

    def frame_realm(self):
        """Where the page's first frame runs its scripts, for evaluate's `realm`."""
        children = self.send("Page.getFrameTree")["frameTree"].get("childFrames")
        if not children:
            raise ProtocolError("the page has no frame yet")
        frame = children[0]["frame"]["id"]
        gone = {e["executionContextId"] for e in self.events("Runtime.executionContextDestroyed")}
        realms = [e["context"]["id"] for e in self.events("Runtime.executionContextCreated")
                  if e["context"].get("auxData", {}).get("frameId") == frame
                  and e["context"]["auxData"].get("isDefault") and e["context"]["id"] not in gone]
        if not realms:
            raise ProtocolError("the frame has no script context yet")
        return realms[-1]

    def evaluate(self, expression, timeout=30.0, realm=None):
        """The value of a JavaScript expression in the page, or in the realm given (promises are
        awaited)."""
        params = {"expression": expression, "returnByValue": True, "awaitPromise": True,
                  "timeout": int(timeout * 1000)}
        if realm is not None:
            params["contextId"] = realm
        result = self.send("Runtime.evaluate", params, timeout=timeout + 5.0)
        if "exceptionDetails" in result:
            details = result["exceptionDetails"]
            text = details.get("exception", {}).get("description") or details.get("text")
            raise ProtocolError("page threw: %s" % text)
        return result["result"].get("value")

    # Input as the page receives it from a real keyboard and mouse. A press is held across a
    # few frames: one that starts and ends between two frames is not seen by the game.
    HOLD = 0.1

    KEYS = {
        "Up": ("ArrowUp", "ArrowUp", 38),
        "Escape": ("Escape", "Escape", 27),
        "F12": ("F12", "F12", 123),
        "Control": ("Control", "ControlLeft", 17),
        "Down": ("ArrowDown", "ArrowDown", 40),
        "Space": (" ", "Space", 32),
        "F": ("f", "KeyF", 70),
        "Enter": ("Enter", "Enter", 13),
        "Tab": ("Tab", "Tab", 9),
    }

    def key(self, name, kind, modifiers=0):
        """kind: "down" or "up"."""
        key, code, keycode = self.KEYS[name]
        self.send("Input.dispatchKeyEvent", {
            "type": "rawKeyDown" if kind == "down" else "keyUp", "key": key, "code": code,
            "windowsVirtualKeyCode": keycode, "nativeVirtualKeyCode": keycode, "modifiers": modifiers})

    def press(self, name, hold=HOLD):
        self.key(name, "down")
        time.sleep(hold)
        self.key(name, "up")

    def press_with_control(self, name, hold=HOLD):
        control = 2
        self.key("Control", "down", control)
        self.key(name, "down", control)
        time.sleep(hold)
        self.key(name, "up", control)
        self.key("Control", "up")

    def mouse(self, kind, x, y, **extra):
        params = {"type": kind, "x": x, "y": y}
        params.update(extra)
        self.send("Input.dispatchMouseEvent", params)

    def move(self, x, y):
        self.mouse("mouseMoved", x, y)

    def click(self, x, y, hold=HOLD):
        self.mouse("mouseMoved", x, y)
        time.sleep(hold)
        self.mouse("mousePressed", x, y, button="left", buttons=1, clickCount=1)
        time.sleep(hold)
        self.mouse("mouseReleased", x, y, button="left", buttons=0, clickCount=1)

    def screenshot(self, box=None):
        """A PNG of the page as shown, or of the box [left, top, width, height] in it."""
        params = {"format": "png"}
        if box:
            params["clip"] = {"x": box[0], "y": box[1], "width": box[2], "height": box[3], "scale": 1}
        return base64.b64decode(self.send("Page.captureScreenshot", params)["data"])

    def hide_behind_another_tab(self):
        self.other = self.browser.send("Target.createTarget", {"url": "about:blank", "newWindow": False})["targetId"]

    def show_again(self):
        self.browser.send("Target.closeTarget", {"targetId": self.other})
        self.browser.send("Target.activateTarget", {"targetId": self.target_id})

    def wait_download(self, predicate, timeout=30.0):
        """The name of the next download whose suggested name passes `predicate`, once complete;
        (None, names begun) when none comes."""
        browser = self.browser
        begun = browser.wait_event("Browser.downloadWillBegin",
                                   lambda e: predicate(e["params"]["suggestedFilename"]), timeout)
        if begun is None:
            return None, [e["params"]["suggestedFilename"] for e in browser.events("Browser.downloadWillBegin")]
        guid = begun["params"]["guid"]
        done = browser.wait_event("Browser.downloadProgress",
                                  lambda e: e["params"]["guid"] == guid and e["params"]["state"] == "completed",
                                  timeout)
        return done is not None and begun["params"]["suggestedFilename"], None

    # Headless Chromium's compositing on the CPU reads the canvas back itself (the game reads
    # nothing back unless a capture key asks): its driver's note on that is the browser's own.
    BROWSER_OWN = "GPU stall due to ReadPixels"

    def console_problems(self):
        """Errors and warnings: the page's console, exceptions, and the browser's log (WebGL's)."""
        problems = []
        for call in self.events("Runtime.consoleAPICalled"):
            if call["type"] in ("error", "assert", "warning"):
                problems.append("console.%s: %s" % (call["type"], " ".join(
                    str(a.get("value", a.get("description", ""))) for a in call["args"])))
        for thrown in self.events("Runtime.exceptionThrown"):
            details = thrown["exceptionDetails"]
            problems.append("exception: %s" % (details.get("exception", {}).get("description") or details["text"]))
        for entry in self.events("Log.entryAdded"):
            if entry["entry"]["level"] in ("error", "warning") and self.BROWSER_OWN not in entry["entry"]["text"]:
                problems.append("log %s: %s" % (entry["entry"]["level"], entry["entry"]["text"]))
        return problems

    def console_lines(self):
        return [" ".join(str(a.get("value", "")) for a in call["args"])
                for call in self.events("Runtime.consoleAPICalled") if call["type"] == "log"]
