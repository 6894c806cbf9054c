"""Fullscreen only where it can work: with both the standard and WebKit's prefixed calls removed
(as on an iPhone), in a host's frame without allow="fullscreen", and as the installed app
(Chromium, installed through its PWA calls, in its own window), the button is not shown and F does nothing; with the prefixed
calls only (Safari before 16.4), the button and F work; a click on the button gives the keys back
to the canvas. The walk-through's console check covers these pages too. Part of the browser
walk-through (fullscreen.py plays fullscreen itself).

The calls are removed by a script before the page's own, which acts only on a page whose
address asks it to (?fullscreen=none or ?fullscreen=prefixed): one script serves every case."""

import os
import time

import cdp
import embedded
from page_contract import FRAMES_PRESENTED

REMOVE_CALLS = """(() => {
    const asked = new URLSearchParams(location.search).get("fullscreen");
    if (!asked) return;
    const gone = (proto, names) => names.forEach(name => delete proto[name]);
    gone(Element.prototype, ["requestFullscreen"]);
    gone(Document.prototype, ["exitFullscreen", "fullscreenElement", "fullscreenEnabled"]);
    if (asked === "none") gone(Element.prototype, ["webkitRequestFullscreen"]);
})();"""

# A host's frame without allow="fullscreen".
HOST_PAGE = """<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>host</title><link rel="icon" href="data:,">
<style>body { margin: 0; background: #345; } iframe { display: block; margin: 40px; border: 0; }</style></head>
<body><iframe id="game" src="%s" width="1240" height="960"></iframe></body>
</html>
"""
HOST_FILE = "host-no-fullscreen.html"

BUTTON = "document.getElementById('fullscreen')"
HIDDEN = "[%s.hidden, document.getElementById('fullscreen-help').hidden]" % BUTTON
FULL = "(document.fullscreenElement || document.webkitFullscreenElement || null) === document.querySelector('main')"


def write_host_page(directory, game_url):
    with open(os.path.join(directory, HOST_FILE), "w") as f:
        f.write(HOST_PAGE % game_url)


class Top:
    def __init__(self, page):
        self.page = page

    def evaluate(self, expression):
        return self.page.evaluate(expression)

    def wait_for(self, expression, timeout=30.0):
        return self.page.wait_for(expression, timeout=timeout)

    def at(self, x, y):
        left, top = self.evaluate("(() => { const r = Module.canvas.getBoundingClientRect(); return [r.left, r.top]; })()")
        return left + x + 0.5, top + y + 0.5


def check_inert(checks, game, name):
    """No button, no help line for it, and F does nothing."""
    if not checks.check("%s: the menu comes" % name, game.wait_for("document.title === 'Zephlit Main Menu'")):
        return
    checks.equal("%s: no Fullscreen button, nor its line in the help" % name, game.evaluate(HIDDEN), [True, True])
    game.page.click(*game.at(100, 100))
    game.page.press("F")
    start = game.evaluate(FRAMES_PRESENTED)
    game.wait_for("%s >= %d" % (FRAMES_PRESENTED, start + 10), timeout=10)
    checks.check("%s: F does nothing" % name,
                 not game.evaluate(FULL) and game.evaluate("document.title") == "Zephlit Main Menu"
                 and game.evaluate("document.activeElement === Module.canvas"))


def check_button_works(checks, page, url, name):
    page.navigate(url)
    if not checks.check("%s: the menu comes" % name, page.wait_for("document.title === 'Zephlit Main Menu'")):
        return
    checks.equal("%s: the Fullscreen button and its help line show" % name, page.evaluate(HIDDEN), [False, False])
    box = page.evaluate("(() => { const r = %s.getBoundingClientRect();"
                        " return [r.left + r.width / 2, r.top + r.height / 2]; })()" % BUTTON)
    page.click(*box)
    checks.check("%s: the button shows the game fullscreen" % name, page.wait_for(FULL, timeout=10))
    checks.check("%s: after the click the canvas has the keys" % name,
                 page.wait_for("document.activeElement === Module.canvas", timeout=5))
    page.press("F")
    checks.check("%s: F leaves fullscreen" % name, page.wait_for("!(%s)" % FULL, timeout=10))


class AppWindow(cdp.Page):
    """The installed app's window, a target of the browser's own, with a page's calls."""

    def __init__(self, browser, target_id):
        self.browser = browser
        self.target_id = target_id
        self.session = browser.send("Target.attachToTarget", {"targetId": target_id, "flatten": True})["sessionId"]
        for domain in ("Page", "Runtime", "Log"):
            self.send(domain + ".enable")


def app_windows(browser, url, tabs):
    return [t["targetId"] for t in browser.send("Target.getTargets")["targetInfos"]
            if t["type"] == "page" and t["url"].startswith(url) and t["targetId"] not in tabs]


def check_refused(checks, page, url):
    """The browser refuses fullscreen (headless Firefox): a click on the button still gives the
    keys back to the canvas."""
    page.navigate(url)
    if not page.wait_for("document.title === 'Zephlit Main Menu'"):
        checks.check("fullscreen refused: the menu comes", False)
        return
    box = page.evaluate("(() => { const r = %s.getBoundingClientRect();"
                        " return [r.left + r.width / 2, r.top + r.height / 2]; })()" % BUTTON)
    page.click(*box)
    start = page.evaluate(FRAMES_PRESENTED)
    page.wait_for("%s >= %d" % (FRAMES_PRESENTED, start + 6), timeout=10)
    checks.check("fullscreen refused by the browser: after a click on the button the canvas has the keys",
                 not page.evaluate(FULL) and page.evaluate("document.activeElement === Module.canvas"))


def check_installed(checks, browser, page, url):
    """Installed, as a player installs it from the page (Chromium's PWA calls), and opened in a
    window of its own (display-mode standalone; Chromium has no fullscreen app window)."""
    name = "installed app (display-mode standalone)"
    page.navigate(url)
    if not page.wait_for("document.querySelector('link[rel=manifest]') !== null", timeout=30):
        checks.check("%s: the page links its manifest" % name, False)
        return
    tabs = set(app_windows(browser, url, ()))
    try:
        page.send("PWA.install", {"manifestId": url}, timeout=60)
        browser.send("PWA.changeAppUserSettings", {"manifestId": url, "displayMode": "standalone"})
        browser.send("PWA.launch", {"manifestId": url}, timeout=60)
        deadline = time.monotonic() + 30
        while not app_windows(browser, url, tabs) and time.monotonic() < deadline:
            time.sleep(0.1)
        opened = app_windows(browser, url, tabs)
        if not checks.check("%s: it opens in a window of its own" % name, len(opened) == 1, repr(opened)):
            return
        app = AppWindow(browser, opened[0])
        if checks.check("%s: the window is the app's" % name,
                        app.wait_for("matchMedia('(display-mode: standalone)').matches", timeout=10)):
            check_inert(checks, Top(app), name)
        problems = app.console_problems()
        checks.check("%s: no errors or warnings in its console" % name, not problems, "; ".join(problems[:5]))
    finally:
        try:
            browser.send("PWA.uninstall", {"manifestId": url}, timeout=30)
        except Exception:
            pass


def check_fullscreen_cases(checks, browser, page, url, host_url):
    """The host page is written beforehand (write_host_page) where host_url serves it."""
    page.add_script_before_page(REMOVE_CALLS)
    page.navigate(url + "?fullscreen=none")
    check_inert(checks, Top(page), "both fullscreen calls removed")

    page.navigate(host_url + HOST_FILE)
    check_inert(checks, embedded.Embedded(page), "a host's frame without allow=\"fullscreen\"")

    if getattr(page, "NO_FULLSCREEN", None):
        checks.note("fullscreen cases that enter fullscreen not checked: %s" % page.NO_FULLSCREEN)
        check_refused(checks, page, url)
    else:
        check_button_works(checks, page, url, "standard fullscreen calls")
        check_button_works(checks, page, url + "?fullscreen=prefixed", "prefixed fullscreen calls only")
    if browser.name == "chromium":
        check_installed(checks, browser, page, url)
