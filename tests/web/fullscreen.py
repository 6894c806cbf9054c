"""Fullscreen, entered with the page's button: the game alone, filling the screen with its
aspect kept in each scene's size, the pointer mapped onto the game's pixels, and ESC leaving
fullscreen without the game taking it as its own. Part of the browser walk-through."""

from embedded import inside_pixel
from picture import GAME_START, SCORE_BOARD, BACK, PAUSE_BOX_CORNER, DARKBROWN


SHOWN = """(() => {
    const r = Module.canvas.getBoundingClientRect(), main = document.querySelector("main");
    return { full: document.fullscreenElement === main, box: [r.left, r.top, r.width, r.height],
             size: [Module.canvas.width, Module.canvas.height], screen: [main.clientWidth, main.clientHeight] };
})()"""


def at(page, x, y):
    shown = page.evaluate(SHOWN)
    left, top, width, height = shown["box"]
    return inside_pixel(left, width / shown["size"][0], x), inside_pixel(top, height / shown["size"][1], y)


def paused(page):
    page.evaluate("zephlitProbe.next()")
    n = page.evaluate("zephlitProbe.next()")
    return page.evaluate("zephlitProbe.pixel(%d, %d, %d)" % ((n,) + PAUSE_BOX_CORNER)) == DARKBROWN


def check_fills(checks, page, scene):
    shown = page.evaluate(SHOWN)
    (left, top, width, height), (w, h), (sw, sh) = shown["box"], shown["size"], shown["screen"]
    scale = min(sw / w, sh / h)
    checks.check("fullscreen, %s: the %dx%d canvas fills the %dx%d screen with its aspect, centred" % (scene, w, h, sw, sh),
                 shown["full"] and abs(width - w * scale) <= 0.5 and abs(height - h * scale) <= 0.5
                 and abs(2 * left + width - sw) <= 1 and abs(2 * top + height - sh) <= 1,
                 repr(shown))


def check_fullscreen(checks, page):
    """From the menu (the page's title says so)."""
    if getattr(page, "NO_FULLSCREEN", None):
        checks.note("fullscreen not checked: %s" % page.NO_FULLSCREEN)
        return
    box = page.evaluate("(() => { const r = document.getElementById('fullscreen').getBoundingClientRect();"
                        " return [r.left + r.width / 2, r.top + r.height / 2]; })()")
    page.click(*box)
    if not checks.check("fullscreen: the button shows the game fullscreen",
                        page.wait_for("document.fullscreenElement === document.querySelector('main')", timeout=10)):
        return
    page.wait_for("document.querySelector('main').clientWidth === screen.width", timeout=5)
    check_fills(checks, page, "menu")
    page.click(*at(page, *SCORE_BOARD[:2]))
    checks.check("fullscreen: a click on 'Score Board''s top left edge pixel opens the score board",
                 page.wait_for("document.title === 'Zephlit Score Board'", timeout=10))
    x, y, w, h = BACK
    page.click(*at(page, x + w, y + h))
    checks.check("fullscreen: a click on 'Back''s bottom right edge pixel returns to the menu",
                 page.wait_for("document.title === 'Zephlit Main Menu'", timeout=10))
    x, y, w, h = GAME_START
    page.click(*at(page, x + w, y + h))
    if not checks.check("fullscreen: a click on 'Game Start''s bottom right edge pixel starts the game",
                        page.wait_for("Module.canvas.width === 1200", timeout=10)):
        return
    page.wait_for("Math.abs(Module.canvas.getBoundingClientRect().width / Module.canvas.getBoundingClientRect().height"
                  " - 4 / 3) < 0.01", timeout=5)
    check_fills(checks, page, "play")
    page.press("Escape")
    left = page.wait_for("!document.fullscreenElement", timeout=5)
    checks.check("fullscreen: ESC leaves it", left)
    checks.check("fullscreen: the game does not take that ESC (no pause)", not paused(page))
    if left:
        page.press("Escape")
        checks.check("after fullscreen: the next ESC pauses the game", paused(page))
    page.press("F")
    checks.check("fullscreen: the F key shows the game fullscreen too",
                 page.wait_for("document.fullscreenElement === document.querySelector('main')", timeout=10))
    page.press("Escape")
    checks.check("fullscreen: ESC leaves it, and the game stays paused", page.wait_for("!document.fullscreenElement", timeout=5)
                 and paused(page))
