"""The game embedded as a game host shows it: in an <iframe> on a page of another origin (another
loopback port), in frames of several sizes. Part of the browser walk-through (walkthrough.py),
in both browsers.

In each frame: no scrollbar inside it in any scene, the canvas centred, shown at its own size
where it fits and scaled down with its aspect kept (and sharp pixels) where it does not; a click
on each button's edge pixel, in game pixels, acts and one just outside does not; the keys the
game uses leave the host page where it is; a click on the canvas gives the game the focus back."""

import math
import os

from page_contract import FRAMES_PRESENTED
from picture import GAME_START, SCORE_BOARD, EXIT_GAME, BACK, PAUSE_BOX_CORNER, DARKBROWN

# Frames a host may give: the play canvas (1200x900) with a margin, the play canvas scaled down
# (as in a 960x720 slot), and both canvases scaled down (the menu by 0.9 in 720x540: its
# buttons' bottom edge pixels then start at a fraction of a page pixel, so a click there lands
# a fraction into the game pixel).
FRAMES = [(1240, 960), (960, 720), (720, 540)]

# Buttons in the 800x450 menu and score board: x, y, width, height; a button counts all four edges.

# Tall, so that a key the game leaves to the page would scroll it.
HOST_PAGE = """<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>host</title><link rel="icon" href="data:,">
<style>body { margin: 0; background: #345; } iframe { display: block; margin: 40px; border: 0; }
#below { height: 3000px; }</style></head>
<body><iframe id="game" src="%s" width="%d" height="%d" allow="fullscreen"></iframe><div id="below"></div></body>
</html>
"""

LAYOUT = """(() => {
    const page = document.documentElement, r = Module.canvas.getBoundingClientRect();
    const help = document.getElementById("help"), h = help && help.getBoundingClientRect();
    return { scroll: [page.scrollWidth, page.scrollHeight], client: [page.clientWidth, page.clientHeight],
             box: [r.left, r.top, r.width, r.height], size: [Module.canvas.width, Module.canvas.height],
             rendering: getComputedStyle(Module.canvas).imageRendering,
             help: help && { shown: getComputedStyle(help).visibility === "visible", top: h.top, height: h.height } };
})()"""


def inside_pixel(origin, scale, pixel):
    """A page position inside game pixel `pixel` of a canvas shown from `origin` at `scale`.
    Both browsers hand pages the pointer in whole page pixels: the first whole position in the
    game pixel (the pixels used here each hold one), else its middle."""
    start, end = origin + pixel * scale, origin + (pixel + 1) * scale
    whole = math.ceil(start)
    return whole if whole < end else (start + end) / 2


def write_host_pages(directory, game_url):
    for width, height in FRAMES:
        with open(os.path.join(directory, "host-%dx%d.html" % (width, height)), "w") as f:
            f.write(HOST_PAGE % (game_url, width, height))


class Embedded:
    """The game in the host page's frame: scripts run in the frame, input goes to the page."""

    def __init__(self, page):
        self.page = page

    def evaluate(self, expression):
        return self.page.evaluate(expression, realm=self.page.frame_realm())

    def wait_for(self, expression, timeout=30.0):
        return self.page.wait_for(expression, timeout=timeout, frame=True)

    def title_becomes(self, title, timeout=10.0):
        return self.wait_for("document.title === %r" % title, timeout=timeout)

    def at(self, x, y):
        """Page coordinates of the middle of game pixel x, y, however the canvas is scaled."""
        frame = self.page.evaluate("(() => { const r = document.getElementById('game').getBoundingClientRect();"
                                   " return [r.left, r.top]; })()")
        layout = self.evaluate(LAYOUT)
        left, top, width, height = layout["box"]
        return (inside_pixel(frame[0] + left, width / layout["size"][0], x),
                inside_pixel(frame[1] + top, height / layout["size"][1], y))

    def frames_later(self, count=6):
        start = self.evaluate(FRAMES_PRESENTED)
        self.wait_for("%s >= %d" % (FRAMES_PRESENTED, start + count))


def check_layout(checks, game, frame, scene):
    name = "frame %dx%d, %s" % (frame[0], frame[1], scene)
    layout = game.evaluate(LAYOUT)
    scroll, client, box, size = layout["scroll"], layout["client"], layout["box"], layout["size"]
    checks.check("%s: no scrollbar in the frame" % name, scroll[0] <= client[0] and scroll[1] <= client[1],
                 "content %r in %r" % (scroll, client))
    left, top, width, height = box
    checks.check("%s: the canvas is centred" % name,
                 abs(2 * left + width - client[0]) <= 1 and abs(2 * top + height - client[1]) <= 1,
                 "canvas at %r in %r" % (box, client))
    scale = min(1.0, client[0] / size[0], client[1] / size[1])
    expected = [size[0] * scale, size[1] * scale]
    what = "at its own size" if scale == 1.0 else "scaled by %.3f with its aspect" % scale
    checks.check("%s: the %dx%d canvas is shown %s" % (name, size[0], size[1], what),
                 abs(width - expected[0]) <= 0.5 and abs(height - expected[1]) <= 0.5,
                 "shown %.1fx%.1f, expected %.1fx%.1f" % (width, height, expected[0], expected[1]))
    if scale < 1.0:
        checks.equal("%s: scaled pixels stay sharp" % name, layout["rendering"], "pixelated")
    help = layout["help"]
    if help is not None:
        # Shown in the room below the canvas where it fits there, hidden where it does not: always
        # where the canvas fills the frame's height.
        room = client[1] - (top + height)
        fits = help["height"] <= room
        checks.check("%s: the key help is %s" % (name, "shown below the canvas" if fits else "hidden, with no room for it"),
                     help["shown"] == fits, "help %.1f high, %.1f below the canvas, shown: %s" %
                     (help["height"], room, help["shown"]))
        if help["shown"]:
            checks.check("%s: the key help, when shown, is between the canvas and the frame's bottom" % name,
                         help["top"] >= top + height and help["top"] + help["height"] <= client[1],
                         "help at %.1f..%.1f, canvas ends at %.1f, frame at %d" %
                         (help["top"], help["top"] + help["height"], top + height, client[1]))


def edge_pixels(button):
    x, y, w, h = button
    return {"top left": (x, y), "bottom right": (x + w, y + h), "top right": (x + w, y), "bottom left": (x, y + h)}


def click_edge(game, frame, button_name, button, corner):
    x, y = edge_pixels(button)[corner]
    game.page.click(*game.at(x, y))
    return "frame %dx%d: a click on %s's %s edge pixel (%d,%d)" % (frame[0], frame[1], button_name, corner, x, y)


def check_keys_stay_in_the_game(checks, game, frame):
    for key in ("Down", "Space", "Up"):
        game.page.press(key)
    game.frames_later()
    checks.equal("frame %dx%d, play: Down, Space and Up scroll neither the host page nor the game's" % frame,
                 [game.page.evaluate("window.scrollY"), game.evaluate("window.scrollY")], [0, 0])


def paused(game):
    game.frames_later(2)
    n = game.evaluate("zephlitProbe.next()")
    return game.evaluate("zephlitProbe.pixel(%d, %d, %d)" % ((n,) + PAUSE_BOX_CORNER)) == DARKBROWN


def check_focus_comes_back(checks, game, frame):
    name = "frame %dx%d" % frame
    # Where the focus is, as the host page sees it: its frame or not. (Headless Firefox gives no
    # document the system's focus, so document.hasFocus() says nothing there.)
    in_frame = "document.activeElement === document.getElementById('game')"
    # A click on the host page beside the frame takes the focus from the game.
    game.page.click(20, 20)
    left = game.page.wait_for("!(%s)" % in_frame, timeout=5)
    checks.check("%s: a click on the host page takes the focus from the game" % name, left)
    game.page.click(*game.at(100, 100))
    back = game.page.wait_for(in_frame, timeout=5) and game.evaluate("document.activeElement === Module.canvas")
    checks.check("%s: a click on the canvas gives the game the focus back" % name, back)
    game.page.press("Escape")
    checks.check("%s: the keys reach the game again (ESC pauses)" % name, paused(game))


def check_frame(checks, page, host_url, frame):
    name = "frame %dx%d" % frame
    page.navigate("%shost-%dx%d.html" % (host_url, frame[0], frame[1]))
    game = Embedded(page)
    if not checks.check("%s: the splash shows" % name, game.wait_for("window.Module && %s >= 1" % FRAMES_PRESENTED)):
        return
    check_layout(checks, game, frame, "splash")
    if not checks.check("%s: the menu comes" % name, game.title_becomes("Zephlit Main Menu", timeout=30)):
        return
    check_layout(checks, game, frame, "menu")

    # Just outside a button does nothing; its edge pixels count.
    x, y, w, h = SCORE_BOARD
    game.page.click(*game.at(x, y + h + 1))
    game.frames_later()
    checks.equal("%s: a click just below 'Score Board' (%d,%d) does nothing" % (name, x, y + h + 1),
                 game.evaluate("document.title"), "Zephlit Main Menu")
    what = click_edge(game, frame, "'Score Board'", SCORE_BOARD, "top left")
    if not checks.check(what + " opens the score board", game.title_becomes("Zephlit Score Board")):
        return
    check_layout(checks, game, frame, "score board")
    what = click_edge(game, frame, "'Back'", BACK, "bottom right")
    if not checks.check(what + " returns to the menu", game.title_becomes("Zephlit Main Menu")):
        return
    x, y, w, h = GAME_START
    game.page.click(*game.at(x + w + 1, y + h))
    game.frames_later()
    checks.equal("%s: a click just right of 'Game Start' (%d,%d) does nothing" % (name, x + w + 1, y + h),
                 game.evaluate("document.title"), "Zephlit Main Menu")
    what = click_edge(game, frame, "'Game Start'", GAME_START, "bottom right")
    if not checks.check(what + " starts the game",
                        game.wait_for("document.title === 'Zephlit' && Module.canvas.width === 1200", timeout=10)):
        return
    check_layout(checks, game, frame, "play")
    check_keys_stay_in_the_game(checks, game, frame)
    game.page.press("Escape")
    if checks.check("%s: ESC pauses" % name, paused(game)):
        check_layout(checks, game, frame, "pause")
    game.page.press("Up")
    game.frames_later()
    check_focus_comes_back(checks, game, frame)

    # ESC on the pause screen ends the game; "Play again" comes back to the menu, whose "Exit Game"
    # ends it too.
    game.page.press("Escape")
    if not checks.check("%s: ESC on the pause screen ends the game" % name,
                        game.wait_for("!document.getElementById('ended').hidden", timeout=10)):
        return
    check_ended_layout(checks, game, frame)
    game.evaluate("window.beforeReload = true")
    game.page.click(*frame_point(game, "#again"))
    if not game.wait_for("!window.beforeReload && document.title === 'Zephlit Main Menu'", timeout=30):
        checks.check("%s: 'Play again' comes back to the menu" % name, False)
        return
    what = click_edge(game, frame, "'Exit Game'", EXIT_GAME, "top right")
    checks.check(what + " ends the game", game.wait_for("!document.getElementById('ended').hidden", timeout=10))


def frame_point(game, selector):
    frame = game.page.evaluate("(() => { const r = document.getElementById('game').getBoundingClientRect();"
                               " return [r.left, r.top]; })()")
    box = game.evaluate("(() => { const r = document.querySelector(%r).getBoundingClientRect();"
                        " return [r.left + r.width / 2, r.top + r.height / 2]; })()" % selector)
    return frame[0] + box[0], frame[1] + box[1]


def check_ended_layout(checks, game, frame):
    layout = game.evaluate(LAYOUT)
    scroll, client = layout["scroll"], layout["client"]
    checks.check("frame %dx%d, ended: no scrollbar in the frame" % frame,
                 scroll[0] <= client[0] and scroll[1] <= client[1], "content %r in %r" % (scroll, client))


def check_embedded(checks, page, host_url):
    for frame in FRAMES:
        check_frame(checks, page, host_url, frame)
