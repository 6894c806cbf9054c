"""The game on a phone, by touch alone: Chromium emulating a phone (a 390x844 screen at device
scale 3, touch only, mobile viewport) over its DevTools protocol, in portrait and in landscape.
Taps are real touch events as the page gets them from a finger. Part of the browser
walk-through, Chromium only (Firefox's BiDi has no touch emulation)."""

import time

from picture import GAME_START, SCORE_BOARD, EXIT_GAME, BACK, PAUSE_BOX_CORNER, BIRD_COLUMNS, FLOOR_TOP, DARKBROWN, DARKGREEN

# A finger rests this long: across several frames, as a real tap does.
HOLD = 0.1

SHOWN = """(() => {
    const r = Module.canvas.getBoundingClientRect();
    return [r.left, r.top, r.width, r.height, Module.canvas.width, Module.canvas.height];
})()"""

CONTROL = """(() => {
    const b = document.getElementById('play-control'), s = document.getElementById('touch');
    const r = b.getBoundingClientRect(), c = Module.canvas.getBoundingClientRect();
    const turn = document.getElementById('turn');
    return { shown: !s.hidden && r.width > 0, text: b.textContent, box: [r.left, r.top, r.width, r.height],
             overCanvas: !(r.right <= c.left || r.left >= c.right || r.bottom <= c.top || r.top >= c.bottom),
             inWindow: r.left >= 0 && r.top >= 0 && r.right <= innerWidth && r.bottom <= innerHeight,
             turn: !turn.hidden };
})()"""


class Phone:
    """A tab emulating a phone held one way."""

    def __init__(self, browser, width, height, probe, url):
        self.page = browser.new_page()
        self.page.send("Emulation.setDeviceMetricsOverride",
                       {"width": width, "height": height, "deviceScaleFactor": 3, "mobile": True})
        self.page.send("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
        self.page.add_script_before_page(probe)
        self.page.navigate(url)

    def close(self):
        self.page.browser.send("Target.closeTarget", {"targetId": self.page.target_id})

    def touch(self, kind, points):
        self.page.send("Input.dispatchTouchEvent",
                       {"type": kind, "touchPoints": [{"x": x, "y": y, "id": i} for i, (x, y) in enumerate(points)]})

    def tap_page(self, x, y):
        self.touch("touchStart", [(x, y)])
        time.sleep(HOLD)
        self.touch("touchEnd", [])

    def at(self, x, y):
        """The page position of the middle of game pixel x, y (fractions kept)."""
        left, top, width, height, w, h = self.page.evaluate(SHOWN)
        return left + (x + 0.5) * width / w, top + (y + 0.5) * height / h

    def tap(self, x, y):
        self.tap_page(*self.at(x, y))

    def frame(self):
        """A frame presented after every input so far was seen."""
        self.page.evaluate("zephlitProbe.next()")
        return self.page.evaluate("zephlitProbe.next()")

    def pixel(self, n, x, y):
        return self.page.evaluate("zephlitProbe.pixel(%d, %d, %d)" % (n, x, y))

    def title_becomes(self, title, timeout=10):
        return self.page.wait_for("document.title === %r" % title, timeout=timeout)

    def outlined(self, n, button):
        x, y = button[0] + 2, button[1] + 20
        return self.pixel(n, x, y) != DARKGREEN

    def bird_top(self, n):
        box = self.page.evaluate("zephlitProbe.find(%d, %r, %r)" % (n, DARKGREEN, [BIRD_COLUMNS[0], 0, BIRD_COLUMNS[1], 899]))
        return None if box is None else box["top"]

    def paused(self):
        return self.pixel(self.frame(), *PAUSE_BOX_CORNER) == DARKBROWN

    def control(self):
        return self.page.evaluate(CONTROL)

    def frames(self, count):
        """The number of the last of `count` frames presented from now."""
        n = None
        for _ in range(count):
            n = self.page.evaluate("zephlitProbe.next()")
        return n

    def tap_control(self):
        x, y, w, h = self.control()["box"]
        self.tap_page(x + w / 2, y + h / 2)


def check_menu_by_touch(checks, phone, way):
    """Edge pixels by tap, no outline after a tap, the score board and back."""
    if not checks.check("touch, %s: the menu comes" % way, phone.title_becomes("Zephlit Main Menu", 30)):
        return False
    x, y, w, h = GAME_START
    phone.tap(x + w + 1, y + h // 2)   # just right of "Game Start" (its edge pixels are 600 and 780)
    phone.tap(x - 1, y + h // 2)       # just left of it
    n = phone.frame()
    checks.check("touch, %s: taps on the pixels just outside 'Game Start' do nothing, and leave no outline" % way,
                 phone.page.evaluate("document.title") == "Zephlit Main Menu" and not phone.outlined(n, GAME_START))
    x, y, w, h = SCORE_BOARD
    phone.tap(x, y)                    # the top left edge pixel
    if not checks.check("touch, %s: a tap on 'Score Board''s top left edge pixel opens the score board" % way,
                        phone.title_becomes("Zephlit Score Board")):
        return False
    x, y, w, h = BACK
    phone.tap(x + w, y + h)            # the bottom right edge pixel
    if not checks.check("touch, %s: a tap on 'Back''s bottom right edge pixel returns to the menu" % way,
                        phone.title_becomes("Zephlit Main Menu")):
        return False
    n = phone.frame()
    checks.check("touch, %s: no outline on 'Exit Game' where the finger was lifted" % way,
                 not phone.outlined(n, EXIT_GAME))
    check_slide_and_mouse(checks, phone, way)
    x, y, w, h = GAME_START
    phone.tap(x + w, y + h)
    return checks.check("touch, %s: a tap on 'Game Start''s bottom right edge pixel starts play" % way,
                        phone.page.wait_for("Module.canvas.width === 1200", timeout=10))


def check_slide_and_mouse(checks, phone, way):
    """A finger put down off the buttons and slid onto 'Game Start' is no tap there: the pointer
    follows it (an outline while it rests) and nothing starts. Once it is lifted, a mouse points
    as it always does."""
    x, y, w, h = GAME_START
    steps = 12
    for i in range(steps + 1):
        point = phone.at(300 + (x + w // 2 - 300) * i // steps, y + h // 2)
        phone.touch("touchStart" if i == 0 else "touchMove", [point])
        phone.frames(2)
    n = phone.frame()
    checks.check("touch, %s: a finger slid onto 'Game Start' outlines it while it rests there" % way,
                 phone.outlined(n, GAME_START))
    phone.touch("touchEnd", [])
    # Every move the page saw, taken a frame each, would have been a tap by now.
    n = phone.frames(2 * steps)
    checks.check("touch, %s: ... and lifted there, starts nothing and leaves no outline" % way,
                 phone.page.evaluate("document.title") == "Zephlit Main Menu" and not phone.outlined(n, GAME_START),
                 "title %r" % phone.page.evaluate("document.title"))
    sx, sy, sw, sh = SCORE_BOARD
    phone.page.move(*phone.at(sx + sw // 2, sy + sh // 2))
    n = phone.frame()
    checks.check("touch, %s: after the finger, the mouse over 'Score Board' outlines it" % way,
                 phone.outlined(n, SCORE_BOARD))
    phone.page.move(*phone.at(300, 100))
    n = phone.frame()
    checks.check("touch, %s: ... and moved off it, the outline goes" % way, not phone.outlined(n, SCORE_BOARD))


def check_play_by_touch(checks, phone, way, portrait):
    control = phone.page.wait_for("(%s).shown && (%s)" % (CONTROL, CONTROL), timeout=5)
    checks.check("touch, %s: play shows the 'Pause' control inside the window, off the picture" % way,
                 control and control["text"] == "Pause" and control["inWindow"] and not control["overCanvas"],
                 repr(control))
    checks.equal("touch, %s: the hint to turn the device shows %s" % (way, "in portrait" if portrait else "not"),
                 control and control["turn"], portrait)
    top = None
    for _ in range(100):
        top = phone.bird_top(phone.page.evaluate("zephlitProbe.next()"))
        if top == FLOOR_TOP:
            break
    checks.equal("touch, %s: the bird comes to rest on the floor" % way, top, FLOOR_TOP)
    # One tap on the field: one jump, read every frame until it peaks (87 pixels up).
    phone.touch("touchStart", [phone.at(600, 600)])
    tops = []
    for _ in range(45):
        tops.append(phone.bird_top(phone.page.evaluate("zephlitProbe.next()")))
        if len(tops) == 6:
            phone.touch("touchEnd", [])
    # 87 pixels at the peak; frames read on a busy machine may miss it by a few pixels, two
    # jumps would climb far higher.
    highest = min(t for t in tops if t is not None)
    checks.check("touch, %s: a tap on the field makes the bird jump once (87 pixels up)" % way,
                 FLOOR_TOP - 95 <= highest <= FLOOR_TOP - 80, "bird tops %r" % tops)

    phone.tap_control()
    checks.check("touch, %s: 'Pause' shows the pause screen, and the control reads 'Quit'" % way,
                 phone.paused() and phone.page.wait_for("(%s).text === 'Quit'" % CONTROL, timeout=5))
    phone.tap(600, 100)
    checks.check("touch, %s: a tap on the field resumes, and the control reads 'Pause'" % way,
                 not phone.paused() and phone.page.wait_for("(%s).text === 'Pause'" % CONTROL, timeout=5))
    phone.tap_control()
    checks.check("touch, %s: paused again" % way, phone.paused())
    phone.tap_control()
    checks.check("touch, %s: 'Quit' ends the game" % way,
                 phone.page.wait_for("document.getElementById('ended').hidden === false", timeout=10))


def check_no_zoom(checks, phone):
    # The page whole, its canvas laid out, before its styles and its room are read.
    if not checks.check("touch: the menu comes", phone.title_becomes("Zephlit Main Menu", 30)):
        return
    style = phone.page.evaluate("(() => { const s = getComputedStyle(document.body);"
                                " return [s.touchAction, s.userSelect || s.webkitUserSelect]; })()")
    checks.equal("touch: the page takes no gesture (touch-action, user-select)", style, ["none", "none"])
    # A pinch on the page below the picture.
    left, top, width, height = phone.page.evaluate(SHOWN)[:4]
    y = top + height + 40
    steps = 10
    for i in range(steps + 1):
        spread = 20 + 12 * i
        points = [(195 - spread, y), (195 + spread, y + 20)]
        phone.touch("touchStart" if i == 0 else "touchMove", points)
        time.sleep(0.02)
    phone.touch("touchEnd", [])
    time.sleep(0.3)
    checks.equal("touch: a pinch outside the picture leaves the page unzoomed (visualViewport.scale)",
                 phone.page.evaluate("visualViewport.scale"), 1)


def check_touch(checks, browser, url, probe):
    for way, width, height in (("portrait", 390, 844), ("landscape", 844, 390)):
        phone = Phone(browser, width, height, probe, url)
        try:
            if way == "portrait":
                check_no_zoom(checks, phone)
            if check_menu_by_touch(checks, phone, way):
                check_play_by_touch(checks, phone, way, way == "portrait")
        finally:
            phone.close()
