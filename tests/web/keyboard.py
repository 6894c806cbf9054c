"""A whole round by keyboard alone in the browser (walkthrough.py): the arrows step the outline
through the menu's buttons, Enter presses the outlined one, Up and ESC play; Tab stays the page's,
moving its focus off the canvas. Each check names the frame it was seen in."""

from picture import GAME_START, SCORE_BOARD, EXIT_GAME, FLOOR_TOP

MENU_BUTTONS = (GAME_START, SCORE_BOARD, EXIT_GAME)
NAMES = ("'Game Start'", "'Score Board'", "'Exit Game'")
OUTLINED_GREEN = [0, 82, 31]


def near(a, b, tolerance=2):
    return a is not None and all(abs(x - y) <= tolerance for x, y in zip(a, b))


def outlined(game):
    """The latest frame and the menu button outlined in it (None for none)."""
    n = game.latest_frame()
    for i, (x, y, _, h) in enumerate(MENU_BUTTONS):
        if near(game.pixel(n, x + 2, y + h // 2), OUTLINED_GREEN):
            return n, i
    return n, None


def check_keyboard_round(checks, game, url):
    """From a fresh start of the page at `url`, the pointer away from the buttons."""
    page = game.page
    page.navigate(url)
    if not checks.check("keyboard: the page starts again, at the menu",
                        page.wait_for("zephlitProbe.has(121) && zephlitProbe.info(121).title === 'Zephlit Main Menu'",
                                      timeout=60)):
        return
    page.move(*game.at(100, 100))
    n, button = outlined(game)
    checks.equal("keyboard: no outline at first (frame %d)" % n, button, None)
    for key, expected in (("Down", 0), ("Up", 2), ("Down", 0)):
        page.press(key)
        n, button = outlined(game)
        checks.equal("keyboard: %s outlines %s (frame %d)" % (key, NAMES[expected], n), button, expected)
    page.press("Tab")
    checks.check("keyboard: Tab moves the page's focus off the canvas",
                 page.evaluate("document.activeElement !== Module.canvas"),
                 repr(page.evaluate("document.activeElement && document.activeElement.id")))
    n, button = outlined(game)
    checks.equal("keyboard: Tab is not the game's: %s stays outlined (frame %d)" % (NAMES[0], n), button, 0)
    # Back on the canvas, as a click on it or Shift+Tab gives it the focus.
    page.evaluate("Module.canvas.focus()")
    page.press("Enter")
    started = page.wait_for("Module.canvas.width === 1200", timeout=10)
    checks.check("keyboard: Enter on 'Game Start' starts play (frame %d)" % game.latest_frame(), started)
    if not started:
        return
    top = None
    for _ in range(200):
        top = game.bird_top(game.next_frame())
        if top == FLOOR_TOP:
            break
    checks.equal("keyboard: the bird comes to rest on the floor", top, FLOOR_TOP)
    page.press("Up")
    n = game.latest_frame()
    top = game.bird_top(n)
    checks.check("keyboard: Up in play makes the bird jump (frame %d)" % n, top is not None and top < FLOOR_TOP,
                 "bird top %r" % top)
    for key, paused, what in (("Escape", True, "ESC pauses"), ("Up", False, "Up resumes"),
                              ("Escape", True, "ESC pauses again")):
        page.press(key)
        n = game.latest_frame()
        checks.equal("keyboard: %s (frame %d)" % (what, n), game.paused(n), paused)
    page.press("Escape")
    checks.check("keyboard: ESC on the pause screen ends the game",
                 page.wait_for("!document.getElementById('ended').hidden", timeout=10))
