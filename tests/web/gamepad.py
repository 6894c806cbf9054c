"""The game played with a gamepad in the browser, a whole round (menu, play, jump, pause, resume,
quit) by pad alone, read by the game through raylib's own gamepad calls. Firefox has a test-only
gamepad service (navigator.requestGamepadServiceTest), which a Firefox of its own here turns on
(its preferences lower the browser's guard, so never in the walk-through's main Firefox).
Chromium has none: a stand-in pad with the browser's standard mapping takes the place of
navigator.getGamepads() and announces itself with a "gamepadconnected" event, installed before
the page's own scripts. Part of the browser walk-through."""

import time

from page_contract import FRAMES_PRESENTED
from picture import GAME_START, SCORE_BOARD, PAUSE_BOX_CORNER, BIRD_COLUMNS, FLOOR_TOP, DARKBROWN, DARKGREEN

HOLD = 0.1
# Game frames a press is held for at least.
FRAMES_HELD = 3

# The standard mapping's button numbers.
A, B, START, DPAD_UP, DPAD_DOWN = 0, 1, 9, 12, 13

STAND_IN = """
(() => {
    const buttons = Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 }));
    const pad = { id: "Stand-in pad (STANDARD GAMEPAD)", index: 0, connected: true, mapping: "standard",
                  timestamp: 0, axes: [0, 0, 0, 0], buttons: buttons };
    let plugged = false;
    navigator.getGamepads = () => [plugged ? pad : null, null, null, null];
    function announce(type)
    {
        const event = new Event(type);
        event.gamepad = pad;
        window.dispatchEvent(event);
    }
    window.zephlitPad = {
        plug: () => { plugged = true; pad.connected = true; announce("gamepadconnected"); },
        unplug: () => { plugged = false; pad.connected = false; announce("gamepaddisconnected"); },
        button: (i, down) => {
            buttons[i] = { pressed: down, touched: down, value: down ? 1 : 0 };
            pad.timestamp = performance.now();
        },
        axis: (i, value) => { pad.axes[i] = value; pad.timestamp = performance.now(); },
    };
})();
"""


# Firefox's own service behind the same calls. Its pad shows itself to the page at its first
# button press, as a real one does.
SERVICE = """(async () => {
    const service = navigator.requestGamepadServiceTest();
    let index = null;
    window.zephlitPad = {
        plug: async () => { index = await service.addGamepad("Stand-in pad", "standard", "", 17, 4, 0, 0, 0); },
        unplug: async () => { await service.removeGamepad(index); },
        button: async (i, down) => { await service.newButtonEvent(index, i, down, down); },
        axis: async (i, value) => { await service.newAxisMoveEvent(index, i, value); },
    };
    return true;
})()"""

# What Firefox's gamepad service needs, for a Firefox of its own with a throw-away profile.
FIREFOX_PREFS = {
    "dom.gamepad.test.enabled": True,
    "security.turn_off_all_security_so_that_viruses_can_take_over_this_computer": True,
}
FIREFOX_ENV = {"MOZ_DISABLE_NONLOCAL_CONNECTIONS": "1"}


class PadPage:
    def __init__(self, browser, probe, url):
        self.browser = browser
        self.page = browser.new_page()
        if browser.name == "chromium":
            self.page.add_script_before_page(STAND_IN)
        self.page.add_script_before_page(probe)
        self.page.navigate(url)

    def ready(self):
        """The page is there with its pad calls."""
        if not self.page.wait_for("document.title === 'Zephlit Main Menu'", 30):
            return False
        return self.browser.name == "chromium" or self.page.evaluate(SERVICE)

    def close(self):
        if self.browser.name == "chromium":
            self.page.browser.send("Target.closeTarget", {"targetId": self.page.target_id})

    def hold(self):
        """Holds what was just pressed for HOLD, and until the game has polled it in a few frames (or
        has ended): a page that stalls on a busy machine may present no frame in HOLD, and a pad's
        state is only seen where a frame polls it."""
        presented = self.page.evaluate(FRAMES_PRESENTED)
        time.sleep(HOLD)
        self.page.wait_for("%s >= %d || !document.getElementById('ended').hidden"
                           % (FRAMES_PRESENTED, presented + FRAMES_HELD), 10)

    def press(self, button):
        self.page.evaluate("zephlitPad.button(%d, true)" % button)
        self.hold()
        self.page.evaluate("zephlitPad.button(%d, false)" % button)

    def stick(self, value):
        self.page.evaluate("zephlitPad.axis(1, %r)" % value)
        self.hold()
        self.page.evaluate("zephlitPad.axis(1, 0)")

    def frame(self):
        self.page.evaluate("zephlitProbe.next()")
        return self.page.evaluate("zephlitProbe.next()")

    def pixel(self, n, x, y):
        return self.page.evaluate("zephlitProbe.pixel(%d, %d, %d)" % (n, x, y))

    def outlined(self, button):
        n = self.frame()
        return self.pixel(n, button[0] + 2, button[1] + 20) != DARKGREEN

    def bird_top(self, n):
        box = self.page.evaluate("zephlitProbe.find(%d, %r, %r)" % (n, DARKGREEN, [BIRD_COLUMNS[0], 0, BIRD_COLUMNS[1], 899]))
        return None if box is None else box["top"]

    def paused(self):
        return self.pixel(self.frame(), *PAUSE_BOX_CORNER) == DARKBROWN


def check_gamepad(checks, browser, url, probe):
    pad = PadPage(browser, probe, url)
    page = pad.page
    try:
        if not checks.check("gamepad: the menu comes, with the pad's calls", pad.ready()):
            return
        page.evaluate("zephlitPad.plug()")
        pad.press(DPAD_DOWN)
        checks.check("gamepad: d-pad down outlines 'Game Start'", pad.outlined(GAME_START))
        pad.stick(1.0)
        checks.check("gamepad: the stick pushed down moves the outline to 'Score Board'",
                     pad.outlined(SCORE_BOARD) and not pad.outlined(GAME_START))
        pad.press(DPAD_UP)
        pad.press(A)
        if not checks.check("gamepad: A on 'Game Start' starts play", page.wait_for("Module.canvas.width === 1200", 10)):
            return
        top = None
        for _ in range(100):
            top = pad.bird_top(page.evaluate("zephlitProbe.next()"))
            if top == FLOOR_TOP:
                break
        checks.equal("gamepad: the bird comes to rest on the floor", top, FLOOR_TOP)
        page.evaluate("zephlitPad.button(%d, true)" % A)
        tops = [pad.bird_top(page.evaluate("zephlitProbe.next()")) for _ in range(45)]
        page.evaluate("zephlitPad.button(%d, false)" % A)
        # 87 pixels at the peak; frames read on a busy machine may miss it by a few pixels, two
        # jumps would climb far higher.
        highest = min(t for t in tops if t is not None)
        checks.check("gamepad: A held down makes the bird jump once (87 pixels up)",
                     FLOOR_TOP - 95 <= highest <= FLOOR_TOP - 80, "bird tops %r" % tops)
        pad.press(START)
        checks.check("gamepad: Start pauses", pad.paused())
        pad.press(A)
        checks.check("gamepad: A resumes", not pad.paused())
        pad.press(B)
        checks.check("gamepad: B pauses", pad.paused())
        page.evaluate("zephlitPad.unplug()")
        page.evaluate("zephlitPad.plug()")
        pad.press(B)
        checks.check("gamepad: pulled out and plugged in again, B on the pause screen ends the game",
                     page.wait_for("document.getElementById('ended').hidden === false", timeout=10))
    finally:
        pad.close()
