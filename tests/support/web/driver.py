"""What the two browser drivers share: tests/support/web/cdp.py (Chromium's DevTools protocol) and
tests/support/web/bidi.py (Firefox's WebDriver BiDi) each give a page the same calls, so one
walk-through plays both browsers."""

import subprocess
import threading
import time


class ProtocolError(Exception):
    pass


def end_process(process, timeout):
    """Waits up to `timeout` seconds for a browser or driver asked to close to end, and kills it
    if it has not."""
    try:
        process.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


class Replies:
    """Numbered commands and the browser's replies to them: the driver's reader thread files each
    reply under its number and wakes whoever waits for it."""

    def __init__(self):
        self._next_id = 0
        self._lock = threading.Lock()
        self._changed = threading.Condition(self._lock)
        self._replies = {}
        self._closed = False

    def _new_id(self):
        with self._lock:
            self._next_id += 1
            return self._next_id

    def _reply(self, message_id, method, timeout):
        """The reply to command `message_id`; ProtocolError when none comes in time."""
        deadline = time.monotonic() + timeout
        with self._changed:
            while message_id not in self._replies:
                left = deadline - time.monotonic()
                if self._closed or left <= 0:
                    raise ProtocolError("no reply to %s" % method)
                self._changed.wait(left)
            return self._replies.pop(message_id)


class PageCalls:
    """The page calls that need only the driver's own `evaluate` and `frame_realm`."""

    def wait_for(self, expression, timeout=30.0, interval=0.05, frame=False):
        """Polls until the expression is truthy (in the page, or in its first frame); returns its
        value, or None on timeout."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            try:
                value = self.evaluate(expression, realm=self.frame_realm() if frame else None)
            except ProtocolError:
                # A page being replaced (a reload) has nowhere to evaluate in for a moment.
                value = None
            if value:
                return value
            time.sleep(interval)
        return None
