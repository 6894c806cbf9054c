"""What the two browser drivers share: tests/web/cdp.py (Chromium's DevTools protocol) and
tests/web/bidi.py (Firefox's WebDriver BiDi) each give a page the same calls, so one
walk-through plays both browsers."""

import time


class ProtocolError(Exception):
    pass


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
