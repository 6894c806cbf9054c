"""Nothing of the page over the game: the page's own screenshot of the canvas's area shows every
pixel of the canvas as the game drew it, its edge rows and columns included, while the canvas has
the keyboard focus, whose ring the page draws outside it. Part of the browser walk-through, in
both browsers."""

import base64
import math

# Page pixels round the canvas in the screenshot: room for the focus ring beside it.
MARGIN = 8
# The page's background (#181818), where no ring is.
PAGE_BACKGROUND = [24, 24, 24]

BOX = "(() => { const r = Module.canvas.getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; })()"


def check_nothing_over_game(checks, game, scene):
    """In a scene that stands still (a frame may come between the two looks, and must be the
    same picture), shown at its own size."""
    page = game.page
    # A key the scene leaves alone: the canvas then has the focus as a keyboard player's has it.
    page.press("Down")
    ring = page.evaluate("Module.canvas.matches(':focus-visible')")
    if checks.browser == "firefox" and not ring:
        # Firefox shows focus only in a window that has the system's focus, and headless it has none.
        checks.note("%s: no focus ring to check (headless Firefox: no window has the system's focus);"
                    " the canvas's pixels are checked without it" % scene)
    else:
        checks.check("%s: the canvas has the keyboard focus (:focus-visible)" % scene, ring)
    left, top, width, height = page.evaluate(BOX)
    size = page.evaluate("[Module.canvas.width, Module.canvas.height]")
    if not checks.equal("%s: the canvas is shown at its own size" % scene, [width, height], size):
        return
    # The screenshot from whole page pixels; a canvas between them is shown from the pixel above
    # or to the left of its place, or the next one.
    x0, y0 = math.floor(left) - MARGIN, math.floor(top) - MARGIN
    origins = [[x, y] for x in sorted({MARGIN, math.ceil(left) - x0}) for y in sorted({MARGIN, math.ceil(top) - y0})]
    before = game.latest_frame()
    png = page.screenshot([x0, y0, width + 2 * MARGIN + 1, height + 2 * MARGIN + 1])
    after = game.latest_frame()
    url = "data:image/png;base64," + base64.b64encode(png).decode()
    # Beside the canvas's left edge, halfway down: where a ring outside it shows.
    beside = [-3, int(height) // 2]
    looks = [page.evaluate("zephlitProbe.shown(%d, %r, %r, %r)" % (n, url, origins, beside)) for n in (before, after)]
    best = min(looks, key=lambda look: look["differ"])
    checks.check("%s: the page's screenshot shows the canvas's pixels, nothing drawn over them" % scene,
                 best["differ"] == 0,
                 "%d pixels differ from frames %d and %d, first %r (canvas at %r in the %r screenshot)"
                 % (best["differ"], before, after, best["first"], best["origin"], best["size"]))
    if ring:
        checks.check("%s: the focus ring shows beside the canvas" % scene, best["at"] != PAGE_BACKGROUND,
                     "the page beside the canvas is %r, its background" % best["at"])
