"""Plays the browser build in a headless browser with real page input (keyboard and mouse events
as the page receives them from a player) and checks what the page shows, frame by frame.

    /usr/bin/python3 tests/web/walkthrough.py BUNDLE_DIR [--browser chromium|firefox]
                                              [--screenshot PNG]

BUNDLE_DIR is served on a free loopback port for the run. Chromium is driven through its DevTools
protocol (cdp.py), Firefox (Debian's firefox-esr, on an Xvfb of its own for its WebGL) through
its WebDriver BiDi (bidi.py); both offer the same page calls, and every check runs in both.
The capture keys (F12, Ctrl+F12) and their downloads are checked too. --screenshot saves the
whole page in the menu, with "Game Start" under the pointer. Prints one line per check, each
starting with the browser's name; the last line is "web BROWSER: N passed, N failed"; the exit
status is 1 when any check failed."""

import argparse
import functools
import http.server
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import traceback
import zipfile

from PIL import Image

import bidi
import cdp
import embedded
import fit
import fullscreen
import fullscreen_cases
import gamepad
import hidpi
import keyboard
import lost_context
import offline
from page_contract import FRAME_PRESENTED, FRAMES_PRESENTED, GAME, PAGE
from picture import GAME_START, SCORE_BOARD, PAUSE_BOX_CORNER, BIRD_COLUMNS, FLOOR_TOP, DARKBROWN, DARKGREEN
from quick import QUICK_KEY, QUICK_CLICK, UP_KEYCODE, ESCAPE_KEYCODE
import rate
import shown
import touch
import webkit

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))

# The game is served as scripts/web.sh serves it, compressed as web hosts send it.
sys.path.insert(0, os.path.join(ROOT, "scripts"))
import serve_web  # noqa: E402
import loading  # noqa: E402

DARKBLUE = [0, 82, 172]
BLACK = [0, 0, 0]
# DARKGREEN under the hover outline, black at 30 %.
OUTLINED_GREEN = [0, 82, 31]

SPLASH_FRAMES = GAME["splashFrames"]
MENU_PICTURE_AT = (400, 80)


class Checks:
    def __init__(self, browser):
        self.browser = browser
        self.passed = 0
        self.failed = 0

    def check(self, name, ok, detail=""):
        if ok:
            self.passed += 1
            print("%s: ok    %s" % (self.browser, name))
        else:
            self.failed += 1
            print("%s: FAIL  %s%s" % (self.browser, name, (": " + detail) if detail else ""))
        sys.stdout.flush()
        return ok

    def note(self, text):
        """What a browser cannot be checked for, and why: neither passed nor failed."""
        print("%s: note  %s" % (self.browser, text))
        sys.stdout.flush()

    def equal(self, name, actual, expected):
        return self.check(name, actual == expected, "got %r, expected %r" % (actual, expected))


def near(a, b, tolerance=2):
    return a is not None and all(abs(x - y) <= tolerance for x, y in zip(a, b))


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def serve(directory):
    """Serves `directory` uncompressed on 127.0.0.1 at a port the system picks; returns the server.
    (The benchmark's rows measure the bundle as this serves it.)"""
    handler = functools.partial(QuietHandler, directory=directory)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


class Game:
    """The game's page in a tab, seen through the probe (tests/web/probe.js)."""

    def __init__(self, page):
        self.page = page

    def canvas_origin(self):
        box = self.page.evaluate("(() => { const r = Module.canvas.getBoundingClientRect();"
                                 " return [r.left, r.top]; })()")
        return box[0], box[1]

    def at(self, x, y):
        """Page coordinates of canvas pixel x, y."""
        left, top = self.canvas_origin()
        return left + x + 0.5, top + y + 0.5

    def wait_frame(self, number, timeout=30.0):
        return self.page.wait_for("zephlitProbe.has(%d)" % number, timeout=timeout)

    def next_frame(self):
        return self.page.evaluate("zephlitProbe.next()")

    def info(self, n):
        return self.page.evaluate("zephlitProbe.info(%d)" % n)

    def pixel(self, n, x, y):
        return self.page.evaluate("zephlitProbe.pixel(%d, %d, %d)" % (n, x, y))

    def find(self, n, colour, box):
        return self.page.evaluate("zephlitProbe.find(%d, %r, %r)" % (n, colour, list(box)))

    def region(self, n, x, y, w, h):
        return self.page.evaluate("zephlitProbe.region(%d, %d, %d, %d, %d)" % (n, x, y, w, h))

    def bird(self, n):
        return self.find(n, DARKGREEN, (BIRD_COLUMNS[0], 0, BIRD_COLUMNS[1], 899))

    def bird_top(self, n):
        box = self.bird(n)
        return None if box is None else box["top"]

    def paused(self, n):
        return self.pixel(n, *PAUSE_BOX_CORNER) == DARKBROWN

    def latest_frame(self):
        """A frame presented after every input sent so far has been seen."""
        self.next_frame()
        return self.next_frame()


# The box [left, top, width, height] of the canvas and the help under it, with a margin, for the
# page's screenshot.
PAGE_BOX = ("(() => { const c = Module.canvas.getBoundingClientRect(),"
            " h = document.getElementById('help').getBoundingClientRect(), m = 16;"
            " return [c.left - m, c.top - m, c.width + 2 * m, h.bottom - c.top + m]; })()")


def probe_source(wanted):
    with open(os.path.join(HERE, "probe.js")) as f:
        return ("window.zephlitFramePresented = %s;\n" % json.dumps(FRAME_PRESENTED) + f.read()
                + "\nzephlitProbe.want(%r);\n" % list(wanted))


def check_splash(checks, game):
    for n in (1, SPLASH_FRAMES):
        if not checks.check("frame %d is presented" % n, game.wait_frame(n)):
            return False
        info = game.info(n)
        checks.equal("splash frame %d: title" % n, info["title"], "Zephlit Logo Screen")
        checks.equal("splash frame %d: canvas size" % n, [info["width"], info["height"]], [800, 450])
        checks.equal("splash frame %d: dark blue corners" % n,
                     [game.pixel(n, 0, 0), game.pixel(n, 799, 449)], [DARKBLUE, DARKBLUE])
        caption = game.find(n, DARKBROWN, (0, 0, 799, 449))
        checks.check("splash frame %d: dark brown caption from 240,185" % n,
                     caption is not None and (caption["left"], caption["top"]) == (240, 185),
                     "caption box %r" % caption)
    return True


def check_menu_arrives(checks, game, picture):
    n = SPLASH_FRAMES + 1
    if not checks.check("frame %d is presented" % n, game.wait_frame(n)):
        return False
    info = game.info(n)
    checks.equal("frame %d (after %d splash frames) is the menu: title" % (n, SPLASH_FRAMES),
                 info["title"], "Zephlit Main Menu")
    checks.equal("menu: black background", game.pixel(n, 5, 5), BLACK)
    x0, y0 = MENU_PICTURE_AT
    width, height = picture.size
    shown = game.region(n, x0, y0, width, height)
    wrong = 0
    for y in range(height):
        for x in range(width):
            r, g, b, a = picture.getpixel((x, y))
            i = (y * width + x) * 3
            expected = [r, g, b] if a == 255 else BLACK if a == 0 else None
            if expected is not None and not near(shown[i:i + 3], expected):
                wrong += 1
    checks.check("menu: the bird picture is drawn at 400,80", wrong == 0,
                 "%d of %d pixels differ" % (wrong, width * height))
    return True


def check_page_contract(checks, game):
    """The page offers the game what the page–game contract names: the touch queue, with the
    contract's fields, and the play control's call, on Module."""
    touch, control = PAGE["touch"], PAGE["playControl"]
    offered = game.page.evaluate("(() => { const queue = Module[%s];"
                                 " return [queue ? Object.keys(queue).sort() : null, typeof Module[%s]]; })()"
                                 % (json.dumps(touch["name"]), json.dumps(control["name"])))
    fields = sorted(name for role, name in touch.items() if role != "name")
    checks.equal("page: the touch queue and the play control's call are on Module as the page–game contract"
                 " names them", offered, [fields, "function"])


def check_loading(checks, game, server):
    """The code (the picture inside it) is asked for by the page itself, beside the script, once,
    and comes compressed, as a player on a slow link needs it."""
    loads = game.page.evaluate("Object.fromEntries(performance.getEntriesByType('resource').map(r =>"
                               " [r.name.split('/').pop(), [r.initiatorType, r.encodedBodySize, r.decodedBodySize,"
                               " r.startTime, r.responseEnd]]))")
    wasm = loads.get("index.wasm", [None] * 5)
    script = loads.get("index.js", [None] * 5)
    # The page's head fetches it while the page is read, beside the script at the page's end rather
    # than once the script has come and runs (a round trip more); the single GET below says that the
    # script did not fetch it again. A busy machine may start the head's fetch a moment after the
    # page is parsed, or after the script (preloaded) has come, never after both.
    parsed = game.page.evaluate("performance.getEntriesByType('navigation')[0].domInteractive")
    checks.check("page: index.wasm is fetched while the page is read",
                 wasm[0] == "fetch" and wasm[3] is not None
                 and (wasm[3] <= parsed or (script[4] is not None and wasm[3] < script[4])),
                 "index.wasm %r, index.js %r, the page read by %r ms" % (wasm, script, parsed))
    # The script comes by the head's preload, which asks for it while the code is on its way; the
    # script's own tag, at the page's end, would be found later (a browser without a preload
    # scanner asks only once the page is read), and its entry would be the tag's ("script"). Its
    # first entry: the page fetches it again for the offline store after the first frame.
    first = game.page.evaluate("(r => r && [r.initiatorType, r.startTime])(performance.getEntriesByType('resource')"
                               ".find(r => r.name.split('/').pop() === 'index.js'))")
    checks.check("page: index.js is preloaded by the page's head, fetched beside index.wasm",
                 first is not None and first[0] == "link" and wasm[4] is not None and first[1] < wasm[4],
                 "index.js %r, index.wasm %r" % (first, wasm))
    checks.equal("page: one GET of index.wasm (the server's log)", server.gets.count("/index.wasm"), 1)
    packed = [name for name in ("index.js", "index.wasm") if name in loads and 0 < loads[name][1] < loads[name][2]]
    checks.equal("page: index.js and index.wasm come compressed", packed, ["index.js", "index.wasm"])


def check_hidden_tab(checks, game):
    """Behind another tab the game draws nothing, and it carries on when shown again."""
    game.page.hide_behind_another_tab()
    hidden = game.page.wait_for("document.visibilityState === 'hidden'", timeout=10)
    if checks.check("hidden tab: the page is hidden behind another tab", hidden):
        time.sleep(0.2)
        before = game.page.evaluate(FRAMES_PRESENTED)
        time.sleep(1.0)
        checks.equal("hidden tab: no frames while hidden", game.page.evaluate(FRAMES_PRESENTED), before)
    game.page.evaluate(RETURN_TURNS)
    game.page.show_again()
    shown = game.page.wait_for("document.visibilityState === 'visible'", timeout=10)
    frames = game.page.evaluate(FRAMES_PRESENTED)
    carried_on = shown and game.page.wait_for("%s > %d" % (FRAMES_PRESENTED, frames + 10), timeout=10)
    checks.check("hidden tab: shown again, the game carries on", carried_on)
    # Its schedule starts afresh: no hurry through the frames the hidden time would have held.
    first = game.page.evaluate("zephlitReturn[0] || 0")
    checks.check("hidden tab: its first animation frame back presents one or two game frames", 1 <= first <= 2,
                 "%d game frames" % first)


# The game frames presented in each of the page's turns (one animation frame's callback) from now
# on: frames a turn presents all come before its microtasks run.
RETURN_TURNS = """(() => {
    const turns = window.zephlitReturn = [];
    let open = false;
    document.addEventListener("%s", () => {
        if (!open) { turns.push(0); open = true; queueMicrotask(() => { open = false; }); }
        turns[turns.length - 1]++;
    }, true);
})()""" % FRAME_PRESENTED


def check_score_board_visit(checks, game):
    x, y, w, h = SCORE_BOARD
    game.page.click(*game.at(x + w // 2, y + h // 2))
    shown = game.page.wait_for("document.title === 'Zephlit Score Board'", timeout=10)
    checks.check("click on 'Score Board' opens the score board (page title)", shown)
    game.page.press("Escape")
    back = game.page.wait_for("document.title === 'Zephlit Main Menu'", timeout=10)
    checks.check("score board: ESC returns to the menu (page title)", back)
    return shown and back


def check_quick_click(checks, game):
    x, y, _, _ = SCORE_BOARD
    game.page.evaluate(QUICK_CLICK % game.at(x, y))  # the button's top-left pixel
    shown = game.page.wait_for("document.title === 'Zephlit Score Board'", timeout=10)
    checks.check("quick presses: mousedown and mouseup in one task on 'Score Board' open it", shown)
    game.page.press("Escape")
    return game.page.wait_for("document.title === 'Zephlit Main Menu'", timeout=10)


def check_quick_keys(checks, game):
    """On the pause screen: a quick Up resumes, a quick Up from the floor jumps, a quick ESC pauses."""
    game.page.evaluate(QUICK_KEY % UP_KEYCODE)
    checks.check("quick presses: keydown and keyup of Up in one task resume play", not game.paused(game.latest_frame()))
    top = None
    for _ in range(100):
        top = game.bird_top(game.next_frame())
        if top == FLOOR_TOP:
            break
    game.page.evaluate(QUICK_KEY % UP_KEYCODE)
    tops = [game.bird_top(game.next_frame()) for _ in range(4)]
    checks.check("quick presses: keydown and keyup of Up in one task jump", top == FLOOR_TOP and tops[-1] is not None
                 and tops[-1] < FLOOR_TOP, "bird tops %r, then %r" % (top, tops))
    game.page.evaluate(QUICK_KEY % ESCAPE_KEYCODE)
    checks.check("quick presses: keydown and keyup of ESC in one task pause", game.paused(game.latest_frame()))


def check_hover_and_start(checks, game, screenshot):
    x, y, w, h = GAME_START
    band = (x + 2, y + h // 2)  # inside the outline's 6-pixel band
    game.page.move(*game.at(100, 100))
    n = game.latest_frame()
    checks.equal("menu: 'Game Start' without the pointer has no outline", game.pixel(n, *band), DARKGREEN)
    game.page.move(*game.at(x + w // 2, y + h // 2))
    n = game.latest_frame()
    outline = game.pixel(n, *band)
    checks.check("menu: 'Game Start' under the pointer has its outline", near(outline, OUTLINED_GREEN),
                 "got %r, expected about %r" % (outline, OUTLINED_GREEN))
    if screenshot:
        with open(screenshot, "wb") as f:
            f.write(game.page.screenshot(game.page.evaluate(PAGE_BOX)))
        print("web: saved %s" % screenshot)
    game.page.click(*game.at(x + w // 2, y + h // 2))
    started = game.page.wait_for("document.title === 'Zephlit' && Module.canvas.width === 1200", timeout=10)
    checks.check("click on 'Game Start' opens the play scene (title 'Zephlit')", started)
    n = game.latest_frame()
    info = game.info(n)
    checks.equal("play: canvas size", [info["width"], info["height"]], [1200, 900])
    size = game.page.evaluate("[Module.canvas.clientWidth, Module.canvas.clientHeight]")
    checks.equal("play: canvas shown at its own size", size, [1200, 900])
    return started


def check_play_and_pause(checks, game, downloads=None):
    # From the middle to the floor takes about 70 frames.
    top = None
    for _ in range(100):
        top = game.bird_top(game.next_frame())
        if top == FLOOR_TOP:
            break
    checks.equal("play: the bird comes to rest on the floor (top row)", top, FLOOR_TOP)
    n = game.latest_frame()
    box = game.bird(n)
    checks.equal("play: the bird stays on the floor, a 40-pixel square from x 20",
                 box and [box["left"], box["top"], box["right"], box["bottom"]], [20, FLOOR_TOP, 59, 899])
    # The bird's bottom rows are the canvas's: the page draws nothing over them, nor over any edge.
    shown.check_nothing_over_game(checks, game, "play, the bird on the floor")

    # A jump climbs for 30 frames: the first frames after the press show the bird higher and higher.
    pressed_at = time.monotonic()
    game.page.key("Up", "down")
    tops = [game.bird_top(game.next_frame())]
    while tops[-1] == FLOOR_TOP and len(tops) < 30:
        tops.append(game.bird_top(game.next_frame()))
    tops.append(game.bird_top(game.next_frame()))
    time.sleep(max(0.0, pressed_at + game.page.HOLD - time.monotonic()))
    game.page.key("Up", "up")
    checks.check("play: Up makes the bird rise", None not in tops and tops[-2] < FLOOR_TOP and tops[-1] < tops[-2],
                 "bird tops after the press %r" % tops)
    if downloads:
        check_screenshot_in_play(checks, game, downloads)

    game.page.press("Escape")
    n = game.latest_frame()
    checks.check("play: ESC shows the pause screen", game.paused(n))
    still = game.bird_top(n)
    n = game.latest_frame()
    checks.equal("pause: the bird stands still", game.bird_top(n), still)

    game.page.press("Up")
    n = game.latest_frame()
    checks.check("pause: Up resumes play", not game.paused(n))

    game.page.press("Escape")
    n = game.latest_frame()
    checks.check("play: ESC pauses again", game.paused(n))


# Notes the frame an F12 reaches the game in, the next one to be presented, and keeps it and the
# one after it.
NOTE_PRESS_FRAME = """void window.addEventListener("keydown", event => {
    if (event.key !== "F12") return;
    window.zephlitF12Frame = %s + 1;
    zephlitProbe.want([zephlitF12Frame, zephlitF12Frame + 1]);
}, true)""" % FRAMES_PRESENTED


def check_screenshot_in_play(checks, game, downloads, name="screenshot002.png"):
    """F12 with Up, while the bird climbs from a fresh jump and is somewhere else in every frame:
    the screenshot is the frame F12 came in, pixel for pixel, not the one after it."""
    game.page.evaluate(NOTE_PRESS_FRAME)
    pressed_at = time.monotonic()
    game.page.key("Up", "down")
    game.page.press("F12")
    time.sleep(max(0.0, pressed_at + game.page.HOLD - time.monotonic()))
    game.page.key("Up", "up")
    saved, begun = game.page.wait_download(lambda n: n == name)
    if not checks.check("play: F12 downloads %s" % name, saved, "downloads begun: %r" % begun):
        return
    asked = game.page.evaluate("window.zephlitF12Frame")
    kept = [asked, asked + 1]
    if not checks.check("play: the frame F12 came in and the one after it are kept",
                        game.wait_frame(asked + 1, timeout=10) and game.page.evaluate("zephlitProbe.has(%d)" % asked)):
        return
    # The bird's columns, from the top of the window to the floor.
    box = (0, 0, BIRD_COLUMNS[1] + 20, 900)
    frames = {n: game.region(n, *box) for n in kept}
    with Image.open(os.path.join(downloads, name)) as shot:
        size = list(shot.size)
        shot = shot.convert("RGB")
        pixels = [value for y in range(box[3]) for x in range(box[2]) for value in shot.getpixel((x, y))]
    checks.equal("play: %s is the 1200x900 play scene" % name, size, [1200, 900])
    checks.check("play: the bird moves from the frame F12 came in to the next", frames[asked] != frames[asked + 1],
                 "bird tops %r" % [game.bird_top(n) for n in kept])
    checks.check("play: %s is the frame F12 came in (%d), pixel for pixel" % (name, asked), pixels == frames[asked],
                 "the screenshot's bird columns match frames %r" % [n for n in kept if frames[n] == pixels])


def check_end_and_again(checks, game):
    running = game.page.evaluate("!document.getElementById('ended').hidden")
    checks.check("pause: the ended notice is not shown while the game runs", not running)
    game.page.press("Escape")
    ended = game.page.wait_for("!document.getElementById('ended').hidden", timeout=10)
    checks.check("pause: ESC ends the game and the page says so", ended)
    if not ended:
        return
    shown = game.page.evaluate("[document.getElementById('ended').innerText, Module.canvas.hidden,"
                               " document.activeElement && document.activeElement.id]")
    checks.check("ended page: 'The game has ended.', canvas hidden, 'Play again' focused",
                 "The game has ended." in shown[0] and shown[1] and shown[2] == "again", repr(shown))
    frames = game.page.evaluate(FRAMES_PRESENTED)
    time.sleep(0.5)
    checks.equal("ended page: no more frames", game.page.evaluate(FRAMES_PRESENTED), frames)

    x, y = game.page.evaluate("(() => { const r = document.getElementById('again').getBoundingClientRect();"
                              " return [r.left + r.width / 2, r.top + r.height / 2]; })()")
    # The old page is marked, so that only the reloaded one answers.
    game.page.evaluate("window.beforeReload = true")
    game.page.click(x, y)
    again = game.page.wait_for("!window.beforeReload && zephlitProbe.has(1) && zephlitProbe.info(1).title",
                               timeout=30)
    return checks.equal("ended page: 'Play again' starts over at the splash", again, "Zephlit Logo Screen")


def check_capture(checks, game, downloads, picture):
    """The capture keys in the menu: each capture a download of its own, numbered on. The
    screenshots have "Game Start" under the pointer, whose outline the game draws see-through in
    the canvas: each is opaque in its file (its alpha read from the file, not dropped by a
    conversion) and the frame's colours."""
    x, y, w, h = GAME_START
    game.page.move(*game.at(x + w // 2, y + h // 2))
    around = (x - 10, y - 10, w + 20, h + 20)
    frame = game.region(game.latest_frame(), *around)
    for number in (0, 1):
        name = "screenshot%03d.png" % number
        game.page.press("F12")
        saved, begun = game.page.wait_download(lambda n, name=name: n == name)
        if not checks.check("F12 downloads %s" % name, saved, "downloads begun: %r" % begun):
            continue
        with Image.open(os.path.join(downloads, name)) as shot:
            checks.equal("%s is the 800x450 menu" % name, list(shot.size), [800, 450])
            alpha = shot.getchannel("A").histogram() if "A" in shot.getbands() else [0] * 255
            checks.equal("%s is opaque in its file: pixels with an alpha below 255" % name, sum(alpha[:255]), 0)
            shot = shot.convert("RGB")
            pixels = [value for row in range(around[1], around[1] + around[3])
                      for column in range(around[0], around[0] + around[2]) for value in shot.getpixel((column, row))]
            checks.equal("%s shows the menu's black background" % name, list(shot.getpixel((5, 5))), BLACK)
            checks.check("%s: 'Game Start' with its outline is the frame's, pixel for pixel" % name, pixels == frame,
                         "%d of %d pixels differ" % (sum(pixels[i:i + 3] != frame[i:i + 3]
                                                         for i in range(0, len(frame), 3)), len(frame) // 3))
    game.page.move(*game.at(100, 100))
    game.latest_frame()

    game.page.press_with_control("F12")
    time.sleep(1.0)
    game.page.press_with_control("F12")
    saved, begun = game.page.wait_download(lambda n: n.endswith(".gif"))
    if checks.check("Ctrl+F12 twice downloads a GIF", saved, "downloads begun: %r" % begun):
        with open(os.path.join(downloads, saved), "rb") as f:
            header = f.read(10)
        checks.equal("%s: a GIF of the 800x450 menu" % saved,
                     [header[:6], int.from_bytes(header[6:8], "little"), int.from_bytes(header[8:10], "little")],
                     [b"GIF89a", 800, 450])
        # Opened, a GIF shows its first picture.
        with Image.open(os.path.join(downloads, saved)) as opened:
            first = opened.convert("RGB")
        seen = [list(first.getpixel(at)) for at in
                ((5, 5), (GAME_START[0] + 3, GAME_START[1] + 3), (MENU_PICTURE_AT[0] + 100, MENU_PICTURE_AT[1] + 50))]
        body = list(picture.getpixel((100, 50))[:3])
        checks.check("%s: its first picture is the menu in its own colours" % saved,
                     near(seen[0], BLACK, 8) and near(seen[1], DARKGREEN, 8) and near(seen[2], body, 8),
                     "background, 'Game Start', the bird's body: %r, expected about %r" %
                     (seen, [BLACK, DARKGREEN, body]))


def start_xvfb():
    """An Xvfb of its own for Firefox, whose WebGL needs an X display even when headless."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1600x1300x24", "-nolisten", "tcp", "-noreset"],
                              pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as f:
        number = f.readline().strip()
    if not number:
        raise RuntimeError("Xvfb did not start")
    return server, ":" + number


def check_opened_from_disk(checks, browser, bundle):
    """The zip unpacked and its index.html opened as a file: the page says how to play it,
    rather than "Loading..." for ever, and the zip's README.txt says the same."""
    unpacked = tempfile.mkdtemp(prefix="zephlit-unzipped-")
    try:
        with zipfile.ZipFile(os.path.join(bundle, "zephlit-web.zip")) as zipped:
            zipped.extractall(unpacked)
            names = zipped.namelist()
        checks.check("zip: README.txt says how to play it", "README.txt" in names and
                     "python3 -m http.server" in open(os.path.join(unpacked, "README.txt")).read(), repr(names))
        page = browser.new_page()
        page.navigate("file://" + os.path.join(unpacked, "index.html"))
        shown = page.wait_for("document.readyState === 'complete' && "
                              "!document.getElementById('from-disk').hidden", timeout=10)
        text = page.evaluate("document.body.innerText")
        checks.check("from disk: the page says to serve the folder", shown and "python3 -m http.server" in text,
                     text[:200])
        checks.check("from disk: no endless \"Loading\u2026\", no canvas", page.evaluate(
            "document.getElementById('canvas').hidden && document.getElementById('help').hidden"))
        # The page fetches nothing from disk: no error of a fetch refused there, nor any other.
        if hasattr(page, "console_problems"):
            problems = page.console_problems()
            checks.check("from disk: no error or warning in the console", not problems, "; ".join(problems[:3]))
    finally:
        shutil.rmtree(unpacked, ignore_errors=True)


def open_browser(name, downloads, injector):
    """The browser, and whatever else runs for it (its X server), to stop after it."""
    if name == "chromium":
        return cdp.Browser(downloads=downloads), []
    server, display = start_xvfb()
    try:
        if name == "webkit":
            return webkit.Browser(display, injector), [server]
        return bidi.Browser(display, downloads), [server]
    except Exception:
        server.terminate()
        server.wait()
        raise


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("bundle")
    parser.add_argument("--browser", choices=("chromium", "firefox", "webkit"), default="chromium")
    parser.add_argument("--screenshot")
    args = parser.parse_args()

    # Stopped from outside (the test command ends early), the browser and its folders go too.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    checks = Checks(args.browser)
    # WebKit's WebDriver has no script to run before a page's own: the server writes them in.
    injector = webkit.Injector()
    handler = injector.handler(serve_web.Handler, serve_web.compress) if args.browser == "webkit" else serve_web.Handler
    server = serve_web.serve(os.path.abspath(args.bundle), handler_class=handler)
    is_webkit = args.browser == "webkit"
    url = "http://127.0.0.1:%d/" % server.server_address[1]
    # The host pages that embed the game, from another origin: a port of their own.
    host_pages = tempfile.mkdtemp(prefix="zephlit-host-")
    embedded.write_host_pages(host_pages, url)
    fit.write_host_pages(host_pages, url)
    fullscreen_cases.write_host_page(host_pages, url)
    host = serve(host_pages)
    host_url = "http://127.0.0.1:%d/" % host.server_address[1]
    downloads = tempfile.mkdtemp(prefix="zephlit-downloads-")
    browser, helpers = None, []
    try:
        browser, helpers = open_browser(args.browser, downloads, injector)
        page = browser.new_page()
        page.add_script_before_page(probe_source([1, SPLASH_FRAMES, SPLASH_FRAMES + 1]))
        game = Game(page)
        page.navigate(url)
        picture = Image.open(os.path.join(ROOT, "Assets", "birddrawing.png")).convert("RGBA")

        if check_splash(checks, game) and check_menu_arrives(checks, game, picture):
            checks.check("page: the canvas has the focus",
                         page.evaluate("document.activeElement === Module.canvas"))
            check_page_contract(checks, game)
            check_loading(checks, game, server)
            if is_webkit:
                checks.note("capture keys and hidden tab not checked: WebKitGTK's WebDriver has neither downloads "
                            "nor a second tab")
            else:
                check_capture(checks, game, downloads, picture)
            if not is_webkit:
                check_hidden_tab(checks, game)
            if (check_score_board_visit(checks, game) and check_quick_click(checks, game)
                    and check_hover_and_start(checks, game, args.screenshot)):
                check_play_and_pause(checks, game, downloads if not is_webkit else None)
                check_quick_keys(checks, game)
                if check_end_and_again(checks, game) and page.wait_for(
                        "document.title === 'Zephlit Main Menu'", timeout=30):
                    fullscreen.check_fullscreen(checks, page)
        keyboard.check_keyboard_round(checks, game, url)
        embedded.check_embedded(checks, page, host_url)
        fit.check_fit(checks, browser, page, url, host_url)
        offline.check_install_and_offline(checks, browser, page, os.path.abspath(args.bundle), handler)
        fullscreen_cases.check_fullscreen_cases(checks, browser, page, url, host_url)
        if is_webkit:
            rate.check_cross_origin_frame(checks, browser, host_url)
            rate.check_frame_rates(checks, browser, url)
            checks.note("touch not checked: WebKitGTK's WebDriver makes mouse events of touch actions")
        elif args.browser == "chromium":
            rate.check_cross_origin_frame(checks, browser, host_url)
            rate.check_frame_rates(checks, browser, url)
            touch.check_touch(checks, browser, url, probe_source([]))
            gamepad.check_gamepad(checks, browser, url, probe_source([]))
            hidpi.check_device_ratios(checks, page, url)
        else:
            with_pads = bidi.Browser(browser.display, downloads, prefs=gamepad.FIREFOX_PREFS, env=gamepad.FIREFOX_ENV)
            try:
                gamepad.check_gamepad(checks, with_pads, url, probe_source([]))
            finally:
                with_pads.close()

        lines = page.console_lines()
        checks.check("console: raylib's INFO lines",
                     any(l.startswith("INFO: Initializing raylib 6.0") for l in lines)
                     and any(l.startswith("INFO: PLATFORM: WEB: Initialized successfully") for l in lines),
                     "%d log lines" % len(lines))
        problems = page.console_problems()
        checks.check("console: no errors or warnings", not problems,
                     "%d, the first: %s" % (len(problems), "; ".join(problems[:5])))
        lost_context.check_lost_context(checks, browser, page, url)
        check_opened_from_disk(checks, browser, args.bundle)
        loading.check_other_hosts(checks, browser, os.path.abspath(args.bundle), handler)
    except Exception:
        traceback.print_exc()
        checks.check("walk-through ran to its end", False)
    finally:
        if browser:
            browser.close()
        for helper in helpers:
            helper.terminate()
            helper.wait()
        server.shutdown()
        host.shutdown()
        shutil.rmtree(downloads, ignore_errors=True)
        shutil.rmtree(host_pages, ignore_errors=True)

    print("web %s: %d passed, %d failed" % (args.browser, checks.passed, checks.failed))
    return 1 if checks.failed else 0


if __name__ == "__main__":
    sys.exit(main())
