"""The game's speed when the browser gives fewer animation frames than 60 a second (a 30 Hz
low-power mode, a slow GPU), or more (a 144 Hz display): stand-in displays installed before the
page's scripts run, one that lets through every other animation frame, one that gives them at
144 a second from a timer. Part of the browser walk-through (walkthrough.py).

The game counts its time in frames at 60 a second: at 30 Hz it runs two game frames a turn, so the
120-frame splash still lasts 2 seconds of wall time (4 without the catch-up) and a fall from the
start of play to the floor takes as long as at 60 Hz."""

from picture import GAME_START, FLOOR_TOP, BIRD_COLUMNS, DARKGREEN

SPLASH_FRAMES = 120
SPLASH_SECONDS = SPLASH_FRAMES / 60.0
# The splash may come a frame early (animation frames jitter) or take longer on a busy machine,
# but not the twice as long of one game frame a 30 Hz animation frame.
SPLASH_RANGE = (SPLASH_SECONDS - 0.1, SPLASH_SECONDS + 0.8)
# A fall's wall time at 30 Hz against 60 Hz: the same, but for an animation frame or so each way.
FALL_LEEWAY = 0.25

# Every other animation frame of the browser's: callbacks asked for in between wait for the next
# one let through. The game's frames are timed here as each is presented, with the two pixels of
# the bird's column that say whether it has reached the floor (read cheaply, so that the timing
# is the game's).
THIN = """(() => {
    const real = window.requestAnimationFrame.bind(window);
    let queued = [], skip = false;
    const loop = now => {
        skip = !skip;
        if (!skip) { const run = queued; queued = []; run.forEach(callback => callback(now)); }
        real(loop);
    };
    real(loop);
    window.requestAnimationFrame = callback => { queued.push(callback); return 0; };
})();
"""

# A display faster than the game, 144 Hz: animation frames from a timer, at the times such a
# display would give them.
FAST = """(() => {
    const period = 1000 / 144;
    let queued = [], next = performance.now() + period;
    const tick = () => {
        const run = queued;
        queued = [];
        run.forEach(callback => callback(performance.now()));
        next += period;
        setTimeout(tick, Math.max(0, next - performance.now()));
    };
    setTimeout(tick, period);
    window.requestAnimationFrame = callback => { queued.push(callback); return 0; };
})();
"""
STAND_INS = {60: "", 30: THIN, 144: FAST}

TIMES = """window.zephlitRate = { times: [], playStart: null, floorAt: null };
document.addEventListener("framepresented", event => {
    const rate = window.zephlitRate, now = performance.now(), canvas = event.target;
    rate.times[event.detail] = now;
    if (canvas.width !== 1200 || rate.floorAt !== null) return;
    if (rate.playStart === null) rate.playStart = now;
    rate.copy = rate.copy || document.createElement("canvas");
    rate.copy.width = 1;
    rate.copy.height = 2;
    const context = rate.copy.getContext("2d", { willReadFrequently: true });
    context.drawImage(canvas, %d, %d, 1, 2, 0, 0, 1, 2);
    const pixels = context.getImageData(0, 0, 1, 2).data;
    const green = i => pixels[i] === %d && pixels[i + 1] === %d && pixels[i + 2] === %d;
    if (!green(0) && green(4)) rate.floorAt = now;
}, true);
""" % ((BIRD_COLUMNS[0] + BIRD_COLUMNS[1]) // 2, FLOOR_TOP - 1, *DARKGREEN)


def play_once(page, url, hertz):
    """The page on a display of `hertz` (60, or a stand-in for 30 or 144): the splash's wall time,
    the animation frames the game was shown in meanwhile, and the fall's from the start of play to
    the floor (None each where it did not come)."""
    page.add_script_before_page(STAND_INS[hertz] + TIMES)
    page.navigate(url)
    menu = page.wait_for("window.Module && Module.framesPresented > %d && document.title === 'Zephlit Main Menu'"
                         " && [zephlitRate.times[%d] - zephlitRate.times[1], Module.framesShown]"
                         % (SPLASH_FRAMES + 1, SPLASH_FRAMES + 1), timeout=30)
    if not menu:
        return None, None, None
    splash, shown = menu[0] / 1000.0, menu[1]
    x, y, w, h = GAME_START
    left, top = page.evaluate("(() => { const r = Module.canvas.getBoundingClientRect(); return [r.left, r.top]; })()")
    page.click(left + x + w / 2, top + y + h / 2)
    fall = page.wait_for("zephlitRate.floorAt !== null && zephlitRate.floorAt - zephlitRate.playStart", timeout=15)
    return splash, shown, fall and fall / 1000.0


def check_frame_rates(checks, browser, url):
    """At 30 and at 144 animation frames a second the game keeps its 60 game frames a second."""
    seen = {}
    for hertz in (60, 30, 144):
        page = browser.new_page()
        try:
            seen[hertz] = play_once(page, url, hertz)
        finally:
            page.close()
    at60 = seen[60][2]
    for hertz, what in ((30, "not twice that"), (144, "not less")):
        splash, shown, fall = seen[hertz]
        name = "%d Hz display" % hertz
        if not checks.check("%s: the splash ends" % name, splash is not None):
            continue
        checks.check("%s: the %d-frame splash lasts %.1f s of wall time, %s" % (name, SPLASH_FRAMES, SPLASH_SECONDS, what),
                     SPLASH_RANGE[0] <= splash <= SPLASH_RANGE[1], "%.2f s, %d animation frames shown" % (splash, shown))
        checks.note("%s: splash %.2f s in %d animation frames for %d game frames" % (name, splash, shown, SPLASH_FRAMES + 1))
        if checks.check("%s: the bird falls to the floor at 60 Hz and at %d Hz" % (name, hertz), fall and at60,
                        "fall %r s at %d Hz, %r s at 60 Hz" % (fall, hertz, at60)):
            checks.check("%s: the fall from the start of play to the floor takes as long as at 60 Hz" % name,
                         abs(fall - at60) <= FALL_LEEWAY * at60, "%.2f s at %d Hz, %.2f s at 60 Hz" % (fall, hertz, at60))
            checks.note("fall from the start of play to the floor: %.2f s at 60 Hz, %.2f s at %d Hz" % (at60, fall, hertz))


def check_cross_origin_frame(checks, browser, host_url):
    """In a host's frame from another origin, before the player has touched it (where WebKit gives
    30 animation frames a second), the splash lasts its 2 seconds."""
    page = browser.new_page()
    try:
        page.add_script_before_page(TIMES)
        page.navigate(host_url + "host-1240x960.html")
        menu = page.wait_for("window.Module && Module.framesPresented > %d && document.title === 'Zephlit Main Menu'"
                             " && [zephlitRate.times[%d] - zephlitRate.times[1], Module.framesShown]"
                             % (SPLASH_FRAMES + 1, SPLASH_FRAMES + 1), timeout=30, frame=True)
    finally:
        page.close()
    if not checks.check("cross-origin frame, before any input: the splash ends", menu):
        return
    splash, shown = menu[0] / 1000.0, menu[1]
    checks.check("cross-origin frame, before any input: the %d-frame splash lasts %.1f s of wall time" %
                 (SPLASH_FRAMES, SPLASH_SECONDS), SPLASH_RANGE[0] <= splash <= SPLASH_RANGE[1],
                 "%.2f s, %d animation frames shown" % (splash, shown))
    checks.note("cross-origin frame, before any input: splash %.2f s in %d animation frames for %d game frames" %
                (splash, shown, SPLASH_FRAMES + 1))
