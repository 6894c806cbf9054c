"""WebKit's console while the game plays: WebKitGTK's WebDriver has no log to read and its
MiniBrowser writes no console in automation mode, so a WebKit2 view of our own (python3-gi,
gir1.2-webkit2-4.1) writes every console message to its standard output, as WebKit does when
told to, while the game goes from its splash through the menu into play and a jump.

    DISPLAY=:N /usr/bin/python3 tests/support/web/webkit_console.py URL

Prints WebKit's console lines ("... CONSOLE <SOURCE> <LEVEL> <text>") as they come, then "played"
once the game has played, or "not played: ..." when it did not get there in time."""

import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("WebKit2", "4.1")
from gi.repository import GLib, Gtk, WebKit2  # noqa: E402

from page_contract import FRAMES_PRESENTED  # noqa: E402
from picture import GAME_START  # noqa: E402

# Each step: what the page must show before the step's action runs.
x, y, w, h = GAME_START
CLICK = ("(() => { const c = Module.canvas, r = c.getBoundingClientRect();"
         " const at = { clientX: r.left + %d, clientY: r.top + %d, bubbles: true, button: 0 };"
         " c.dispatchEvent(new MouseEvent('mousemove', at)); c.dispatchEvent(new MouseEvent('mousedown', at));"
         " setTimeout(() => c.dispatchEvent(new MouseEvent('mouseup', at)), 100); })()" % (x + w // 2, y + h // 2))
UP = ("(() => { const key = { key: 'ArrowUp', code: 'ArrowUp', keyCode: 38, bubbles: true };"
      " window.dispatchEvent(new KeyboardEvent('keydown', key));"
      " setTimeout(() => window.dispatchEvent(new KeyboardEvent('keyup', key)), 100); })()")
STEPS = [
    ("window.Module && document.title === 'Zephlit Main Menu' && %s > 130" % FRAMES_PRESENTED, CLICK),
    ("document.title === 'Zephlit' && Module.canvas.width === 1200", UP),
    ("(window.zephlitUpAt = window.zephlitUpAt || %s) && %s > window.zephlitUpAt + 60"
     % (FRAMES_PRESENTED, FRAMES_PRESENTED), None),
]
POLL_MS = 100
TIMEOUT_S = 60


def main():
    view = WebKit2.WebView()
    settings = view.get_settings()
    settings.set_property("enable-write-console-messages-to-stdout", True)
    settings.set_property("enable-webgl", True)
    window = Gtk.Window()
    window.set_default_size(1300, 1000)
    window.add(view)
    window.show_all()
    state = {"step": 0, "outcome": None, "polls": 0}

    def finish(outcome):
        state["outcome"] = outcome
        Gtk.main_quit()

    def answered(source, result, _data):
        try:
            value = view.evaluate_javascript_finish(result)
            done = value.to_boolean()
        except GLib.Error:
            done = False
        if done:
            action = STEPS[state["step"]][1]
            if action:
                view.evaluate_javascript(action, -1, None, None, None, None, None)
            state["step"] += 1
            if state["step"] == len(STEPS):
                finish("played")
                return
        GLib.timeout_add(POLL_MS, poll)

    def poll():
        state["polls"] += 1
        if state["polls"] * POLL_MS > TIMEOUT_S * 1000:
            finish("not played: step %d of %d not reached" % (state["step"] + 1, len(STEPS)))
            return False
        view.evaluate_javascript("!!(%s)" % STEPS[state["step"]][0], -1, None, None, None, answered, None)
        return False

    view.load_uri(sys.argv[1])
    GLib.timeout_add(POLL_MS, poll)
    Gtk.main()
    sys.stdout.flush()
    print(state["outcome"])
    return 0 if state["outcome"] == "played" else 1


if __name__ == "__main__":
    sys.exit(main())
