"""The canvas as large as the page or the host's frame allows: each game pixel the most whole
device pixels that fit, or the canvas scaled down with its aspect kept where not even one does;
refit when the scene's size changes and when the page or the frame is resized; a click on
"Game Start"'s edge pixel acts and one a game pixel past it does not, at every size where a page
pixel is no larger than a game pixel. Part of the browser walk-through: the table of page sizes
and device pixel ratios in Chromium (its device metrics override), the host's frames in every
browser."""

import math
import os

import embedded
from embedded import inside_pixel
from page_contract import FRAMES_PRESENTED, GAME
from picture import GAME_START

MENU = (GAME["screenWidth"], GAME["screenHeight"])
PLAY = (GAME["GamescreenWidth"], GAME["GamescreenHeight"])
# Page sizes in CSS pixels, device pixel ratios, a phone's viewport or not.
PAGES = [((1920, 1080), 1, False), ((1920, 1080), 1.5, False), ((1920, 1080), 2, False), ((1366, 768), 1, False),
         ((412, 915), 2.625, True), ((915, 412), 2.625, True)]
# Host frames, in the host page's CSS pixels (at its ratio of 1).
FRAMES = [(907, 510), (1240, 960)]
# A frame the host makes smaller, and then as it was.
SMALLER_FRAME = (600, 400)

SHOWN = """(() => {
    const r = Module.canvas.getBoundingClientRect();
    return [r.left, r.top, r.width, r.height, Module.canvas.width, Module.canvas.height];
})()"""


def expected_size(room, ratio, size):
    """The canvas's shown size in CSS pixels, and its name, for a page or frame of `room`."""
    fits = min(room[0] / size[0], room[1] / size[1])
    whole = math.floor(fits * ratio + 1e-6)
    if whole >= 1:
        return [size[0] * whole / ratio, size[1] * whole / ratio], "%d device pixels a game pixel" % whole
    return [size[0] * fits, size[1] * fits], "scaled down by %.3f" % fits


def check_size(checks, name, shown, room, ratio, size):
    want, how = expected_size(room, ratio, size)
    return checks.check("%s: the %dx%d canvas is shown %.1fx%.1f (%s)" % (name, size[0], size[1], want[0], want[1], how),
                        shown[4:6] == list(size) and abs(shown[2] - want[0]) <= 0.5 and abs(shown[3] - want[1]) <= 0.5,
                        "shown %r" % shown)


class Top:
    """The game as the top page: scripts and input both the page's."""

    def __init__(self, page):
        self.page = page

    def evaluate(self, expression):
        return self.page.evaluate(expression)

    def wait_for(self, expression, timeout=30.0):
        return self.page.wait_for(expression, timeout=timeout)

    def at(self, x, y):
        left, top, width, _, w, _ = self.evaluate(SHOWN)
        scale = width / w
        return inside_pixel(left, scale, x), inside_pixel(top, scale, y)


def check_edges_and_play(checks, game, name, room, ratio):
    """In the menu: the edge clicks; then play's size."""
    shown = game.evaluate(SHOWN)
    check_size(checks, name + ", menu", shown, room, ratio, MENU)
    scale = shown[2] / MENU[0]
    x, y, w, h = GAME_START
    if scale < 1:
        # A page pixel then spans more than a game pixel, and browsers hand pages the pointer in
        # whole page pixels: the edge pixel cannot be aimed at; the button's middle is.
        checks.note("%s: a page pixel spans %.2f game pixels; Game Start's middle clicked, not its edge"
                    % (name, 1 / scale))
        game.page.click(*game.at(x + w // 2, y + h // 2))
    else:
        game.page.click(*game.at(x + w + 1, y + h))
        start = game.evaluate(FRAMES_PRESENTED)
        game.wait_for("%s >= %d" % (FRAMES_PRESENTED, start + 6), timeout=10)
        checks.equal("%s: a click a game pixel right of Game Start does nothing" % name,
                     game.evaluate("document.title"), "Zephlit Main Menu")
        game.page.click(*game.at(x + w, y + h))
    if not checks.check("%s: a click on Game Start's %s starts the game" % (name, "middle" if scale < 1 else
                                                                            "bottom-right edge pixel"),
                        game.wait_for("document.title === 'Zephlit' && Module.canvas.width === 1200", timeout=10)):
        return
    game.wait_for("Module.canvas.getBoundingClientRect().width !== %r" % shown[2], timeout=5)
    check_size(checks, name + ", play", game.evaluate(SHOWN), room, ratio, PLAY)


def check_page(checks, page, url, room, ratio, mobile):
    name = "page %dx%d at %g" % (room[0], room[1], ratio)
    page.send("Emulation.setDeviceMetricsOverride",
              {"width": room[0], "height": room[1], "deviceScaleFactor": ratio, "mobile": mobile})
    page.navigate(url)
    if checks.check("%s: the menu comes" % name, page.wait_for("document.title === 'Zephlit Main Menu'", timeout=30)):
        check_edges_and_play(checks, Top(page), name, room, ratio)


def check_page_resized(checks, page, url):
    """The menu refits when the page is resized under it."""
    page.send("Emulation.setDeviceMetricsOverride",
              {"width": 1920, "height": 1080, "deviceScaleFactor": 1, "mobile": False})
    page.navigate(url)
    if not page.wait_for("document.title === 'Zephlit Main Menu'", timeout=30):
        checks.check("page resized: the menu comes", False)
        return
    page.send("Emulation.setDeviceMetricsOverride",
              {"width": 1366, "height": 768, "deviceScaleFactor": 1, "mobile": False})
    page.wait_for("Module.canvas.getBoundingClientRect().width === 800", timeout=5)
    check_size(checks, "page resized from 1920x1080 to 1366x768", page.evaluate(SHOWN), (1366, 768), 1, MENU)


def check_frame(checks, page, host_url, frame):
    name = "host frame %dx%d" % frame
    page.navigate("%sfit-%dx%d.html" % (host_url, frame[0], frame[1]))
    game = embedded.Embedded(page)
    if not checks.check("%s: the menu comes" % name, game.title_becomes("Zephlit Main Menu", timeout=30)):
        return
    # The host resizes its frame, smaller and back: the game refits each time.
    for size in (SMALLER_FRAME, frame):
        page.evaluate("(() => { const f = document.getElementById('game'); f.width = %d; f.height = %d; })()" % size)
        game.wait_for("document.documentElement.clientWidth === %d" % size[0], timeout=5)
        # Until the page refits it the browser shows the canvas clamped to the frame, its aspect
        # lost for a moment: the size the refit gives is waited for.
        want = expected_size(size, 1, MENU)[0]
        game.wait_for("Math.abs(Module.canvas.getBoundingClientRect().width - %r) < 0.5 &&"
                      " Math.abs(Module.canvas.getBoundingClientRect().height - %r) < 0.5" % tuple(want), timeout=5)
        check_size(checks, "%s resized to %dx%d, menu" % ((name,) + size), game.evaluate(SHOWN), size, 1, MENU)
    check_edges_and_play(checks, game, name, frame, 1)


def write_host_pages(directory, game_url):
    for width, height in FRAMES:
        with open(os.path.join(directory, "fit-%dx%d.html" % (width, height)), "w") as f:
            f.write(embedded.HOST_PAGE % (game_url, width, height))


def check_fit(checks, browser, page, url, host_url):
    """The host pages are written beforehand (write_host_pages) where host_url serves them."""
    if browser.name == "chromium":
        try:
            for room, ratio, mobile in PAGES:
                check_page(checks, page, url, room, ratio, mobile)
            check_page_resized(checks, page, url)
        finally:
            page.send("Emulation.clearDeviceMetricsOverride")
    for frame in FRAMES:
        check_frame(checks, page, host_url, frame)
