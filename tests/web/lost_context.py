"""A lost picture comes back: the page's own WebGL context taken away (WEBGL_lose_context's
loseContext) and given back (restoreContext), in the menu and in play; the game starts again
from the splash, the line under the canvas saying why, and plays on to the menu, with nothing in
the console beyond the browser's own notice of the loss. Part of the browser walk-through, run
after its console check."""

from picture import GAME_START

# Takes the context away and, once the page has heard of it, gives it back.
LOSE_AND_RESTORE = """new Promise(done => {
    const lose = Module.canvas.getContext("webgl").getExtension("WEBGL_lose_context");
    if (!lose) return done(false);
    Module.canvas.addEventListener("webglcontextlost", () => setTimeout(() => {
        lose.restoreContext();
        done(true);
    }, 0), { once: true });
    window.beforeReload = true;
    lose.loseContext();
})"""

LINE = "The browser reset the game's graphics, so the game started again."
# The browsers' own notices of a lost context.
BROWSER_OWN = ("CONTEXT_LOST_WEBGL", "WebGL context was lost", "context lost")


def click_game_start(page):
    x, y, w, h = GAME_START
    left, top, scale = page.evaluate("(() => { const r = Module.canvas.getBoundingClientRect();"
                                     " return [r.left, r.top, r.width / Module.canvas.width]; })()")
    page.click(left + (x + w / 2) * scale, top + (y + h / 2) * scale)


def check_scene(checks, browser, page, scene):
    name = "lost context in %s" % scene
    if not checks.check("%s: the page's context offers WEBGL_lose_context, lost and restored" % name,
                        page.evaluate(LOSE_AND_RESTORE)):
        return False
    # The first frame's title, kept by the probe; WebKit's pages here have none (its scripts
    # before pages are gone by now), and its title is read as the splash sets it.
    first_title = ("document.title !== 'Zephlit' && document.title" if browser.name == "webkit"
                   else "zephlitProbe.has(1) && zephlitProbe.info(1).title")
    restarted = page.wait_for("!window.beforeReload && %s" % first_title, timeout=30)
    checks.equal("%s: the game starts again from the splash" % name, restarted, "Zephlit Logo Screen")
    checks.equal("%s: the line under the canvas says why" % name,
                 page.evaluate("document.getElementById('status').textContent"), LINE)
    return checks.check("%s: the menu comes again" % name,
                        page.wait_for("document.title === 'Zephlit Main Menu'", timeout=30))


def check_lost_context(checks, browser, page, url):
    seen = len(page.console_problems()) if browser.name != "webkit" else 0
    page.navigate(url)
    if not checks.check("lost context: the menu comes", page.wait_for("document.title === 'Zephlit Main Menu'",
                                                                      timeout=30)):
        return
    if not check_scene(checks, browser, page, "the menu"):
        return
    click_game_start(page)
    if checks.check("lost context: 'Game Start' starts the game",
                    page.wait_for("document.title === 'Zephlit' && Module.canvas.width === 1200", timeout=10)):
        check_scene(checks, browser, page, "play")
    page.navigate(url)
    checks.check("lost context: a page opened afresh has no line under the canvas",
                 page.wait_for("document.title === 'Zephlit Main Menu'", timeout=30)
                 and page.evaluate("document.getElementById('status').textContent") == "")
    if browser.name == "webkit":
        checks.note("lost context: WebKit's console not read (the walk-through reads it in a view of its own)")
        return
    problems = [p for p in page.console_problems()[seen:] if not any(own in p for own in BROWSER_OWN)]
    checks.check("lost context: no console errors or warnings beyond the browser's notice of the loss",
                 not problems, "; ".join(problems[:5]))
