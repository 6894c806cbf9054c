"""The game's speed when the browser gives fewer animation frames than 60 a second (a 30 Hz
low-power mode, a slow GPU), or more (a 144 Hz display): stand-in displays installed before the
page's scripts run, one that lets through every other animation frame, one that gives them at
144 a second from a timer. Part of the browser walk-through (walkthrough.py).

The game counts its time in frames at 60 a second: at 30 Hz it runs two game frames a turn, so the
120-frame splash still lasts 2 seconds of wall time (4 without the catch-up) and a fall from the
start of play to the floor takes as long as at 60 Hz."""

from page_contract import FRAME_PRESENTED, FRAMES_PRESENTED, FRAMES_SHOWN, GAME, SCHEDULE_RESTARTS
from picture import GAME_START, FLOOR_TOP, BIRD_COLUMNS, DARKGREEN
from quick import QUICK_KEY, UP_KEYCODE

SPLASH_FRAMES = GAME["splashFrames"]
GAME_FRAME_S = 1 / 60.0
# Catching up is on time to a frame or so either way.
ON_TIME_S = 0.1
# At 30 animation frames a second the game runs two frames a turn: fewer than this many a turn is
# one (animation frames jitter).
TWO_A_TURN = 1.8
# An animation frame later than this many game frames starts the game's schedule afresh rather
# than catching up: only a gap that long, measured between the animation frames themselves,
# excuses a stretch from being judged for its length.
CATCH_UP_FRAMES = 4
# At the display's own 60 Hz the game shows in nearly every animation frame the browser gives (a
# busy machine may give fewer, and the game then runs two frames in some; a busy WebKit was seen
# at 102 of 114): the 120-frame splash in at least 90 of 120. A clock that runs two game frames
# in every animation frame shows it in about half.
SHOWN_SHARE_AT_60 = 90 / 120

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

TIMES = """window.zephlitRate = { times: [], shown: [], restarts: [], turnOf: [], turns: 0, lastTurn: null,
                      ticks: [], playFrame: null, floorFrame: null, turn: 0 };
(() => {
    // Each frame's time is its animation frame's, as the browser (or the stand-in) gives it to the
    // game: on a busy machine the callbacks run late, but the game keeps to their times.
    const animationFrame = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = callback => animationFrame(now => { zephlitRate.turn = now; callback(now); });
    // Every animation frame the browser (or the stand-in) gives, whether the game runs in it or not.
    const tick = now => { zephlitRate.ticks.push(now); animationFrame(tick); };
    animationFrame(tick);
})();
document.addEventListener("%s", event => {
    const rate = window.zephlitRate, canvas = event.target;
    const now = rate.turn || performance.now();
    rate.times[event.detail] = now;
    // The animation frames the game's frames came in, counted here, not by the game.
    if (now !== rate.lastTurn) { rate.turns++; rate.lastTurn = now; }
    rate.turnOf[event.detail] = rate.turns;
    rate.shown[event.detail] = %s || 0;
    rate.restarts[event.detail] = %s || 0;
    if (canvas.width !== 1200 || rate.floorFrame !== null) return;
    if (rate.playFrame === null) rate.playFrame = event.detail;
    rate.copy = rate.copy || document.createElement("canvas");
    rate.copy.width = 1;
    rate.copy.height = 2;
    const context = rate.copy.getContext("2d", { willReadFrequently: true });
    context.drawImage(canvas, %d, %d, 1, 2, 0, 0, 1, 2);
    const pixels = context.getImageData(0, 0, 1, 2).data;
    const green = i => pixels[i] === %d && pixels[i + 1] === %d && pixels[i + 2] === %d;
    if (!green(0) && green(4)) rate.floorFrame = event.detail;
}, true);
""" % (FRAME_PRESENTED, FRAMES_SHOWN, SCHEDULE_RESTARTS, (BIRD_COLUMNS[0] + BIRD_COLUMNS[1]) // 2, FLOOR_TOP - 1,
       *DARKGREEN)


# Once `jumping` is set, the bird's top row in each game frame, its highest (`peak`) until it is
# back on the floor (`landed`). From the floor a jump peaks 87 pixels up.
JUMP = """document.addEventListener("%s", event => {
    const rate = window.zephlitRate;
    if (!rate.jumping) return;
    rate.column = rate.column || document.createElement("canvas");
    rate.column.width = 1;
    rate.column.height = 900;
    const context = rate.column.getContext("2d", { willReadFrequently: true });
    context.drawImage(event.target, %d, 0, 1, 900, 0, 0, 1, 900);
    const pixels = context.getImageData(0, 0, 1, 900).data;
    let top = 0;
    while (top < 900 && !(pixels[4 * top] === %d && pixels[4 * top + 1] === %d && pixels[4 * top + 2] === %d)) top++;
    if (top === 900) return;
    rate.peak = Math.min(rate.peak === undefined ? top : rate.peak, top);
    if (rate.peak < %d && top === %d) { rate.jumping = false; rate.landed = true; }
}, true);
""" % (FRAME_PRESENTED, (BIRD_COLUMNS[0] + BIRD_COLUMNS[1]) // 2, *DARKGREEN, FLOOR_TOP, FLOOR_TOP)
JUMP_PEAK = FLOOR_TOP - 87


# The game frames from..to: their wall time, the animation frames they were shown in (as the page
# saw them come), the times the game's schedule started afresh meanwhile, and the longest gap
# between two of them.
STRETCH = """((from, to) => {
    const r = zephlitRate, times = r.times.slice(from, to + 1);
    return [(times[times.length - 1] - times[0]) / 1000, r.turnOf[to] - r.turnOf[from],
            r.restarts[to] - r.restarts[from], Math.max(...times.slice(1).map((t, i) => t - times[i])) / 1000,
            r.ticks.filter(t => t > times[0] && t <= times[times.length - 1]).length];
})(%s, %s)"""


class Stretch:
    def __init__(self, frames, found):
        self.frames = frames
        self.wall, self.shown, self.restarts, self.gap, self.ticks = found

    def judge(self, checks, name, what, two_a_turn, shown_share=None):
        """`what` took as long as its game frames take at 60 a second (two of them in each animation
        frame where `two_a_turn`, shown in at least `shown_share` of the animation frames the browser
        gave meanwhile where given), unless
        the browser stalled meanwhile: an animation frame more than four frames late starts the
        game's schedule afresh, as it should, and the stretch is then not judged for its length.
        A stall is a gap between animation frames that long, as measured here: the game's own
        count of its restarts is reported, never taken as the excuse."""
        due = self.frames * GAME_FRAME_S
        checks.check("%s: %s takes no less than its %d game frames at 60 a second" % (name, what, self.frames),
                     self.wall >= due - ON_TIME_S, "%.2f s for %.2f s of game frames" % (self.wall, due))
        checks.note("%s: %s %.2f s in %d animation frames for %d game frames (%.2f s), the longest gap %.0f ms" %
                    (name, what, self.wall, self.shown, self.frames, due, self.gap * 1000))
        if self.gap > CATCH_UP_FRAMES * GAME_FRAME_S:
            checks.note("%s: the browser stalled (the longest gap %.0f ms; the game started its schedule afresh "
                        "%d times), which starts the game's schedule afresh: %s not judged for its length" %
                        (name, self.gap * 1000, self.restarts, what))
            return
        if shown_share is not None:
            checks.check("%s: %s shows in at least %d of every %d animation frames the browser gives" %
                         (name, what, round(shown_share * self.frames), self.frames),
                         self.shown >= shown_share * self.ticks,
                         "%d game frames shown in %d of %d animation frames" % (self.frames, self.shown, self.ticks))
        # The stretch's last frame shows no sooner than the animation frame it runs in: one that came
        # late (a busy machine) adds its lateness, up to the longest gap, however well the game keeps up.
        checks.check("%s: %s takes as long as its game frames take at 60 a second, not longer" % (name, what),
                     self.wall <= due + ON_TIME_S + self.gap,
                     "%.2f s for %.2f s of game frames, the longest gap %.0f ms" % (self.wall, due, self.gap * 1000))
        if two_a_turn:
            checks.check("%s: %s runs two game frames an animation frame" % (name, what),
                         self.frames >= TWO_A_TURN * self.shown, "%d game frames in %d animation frames" %
                         (self.frames, self.shown))


def splash_stretch(page, frame=False, first=1):
    """The splash's frames `first` to 121 (the menu's first), once the menu has come; None if it
    did not. (The first frame is drawn before the page's first animation frame, and the first few
    come while the page is still busy starting: a stretch from a later one is the schedule's.)"""
    found = page.wait_for("window.Module && %s > %d && zephlitRate.times[%d] && (%s)"
                          % (FRAMES_PRESENTED, SPLASH_FRAMES + 1, SPLASH_FRAMES + 1, STRETCH % (first, SPLASH_FRAMES + 1)),
                          timeout=30, frame=frame)
    return found and Stretch(SPLASH_FRAMES + 1 - first, found)


def play_once(page, url, hertz):
    """The page on a stand-in display of `hertz`: the splash's stretch, the fall's from the start
    of play to the floor, and the peak of a jump from a keydown and keyup of Up in one task, which
    comes between two turns and so is read by the first of a turn's frames (None each where it did
    not come)."""
    page.add_script_before_page(STAND_INS[hertz] + TIMES + JUMP)
    page.navigate(url)
    splash = splash_stretch(page)
    if not splash:
        return None, None
    x, y, w, h = GAME_START
    left, top = page.evaluate("(() => { const r = Module.canvas.getBoundingClientRect(); return [r.left, r.top]; })()")
    page.click(left + x + w / 2, top + y + h / 2)
    ends = page.wait_for("zephlitRate.floorFrame !== null && [zephlitRate.playFrame, zephlitRate.floorFrame]",
                         timeout=15)
    fall = ends and Stretch(ends[1] - ends[0], page.evaluate(STRETCH % tuple(ends)))
    if not fall:
        return splash, fall, None
    page.evaluate("(zephlitRate.jumping = true, %s)" % (QUICK_KEY % UP_KEYCODE))
    peak = page.wait_for("zephlitRate.landed && zephlitRate.peak", timeout=15)
    return splash, fall, peak


def check_frame_rates(checks, browser, url):
    """At 30, 60 and 144 animation frames a second the game keeps its 60 game frames a second: the
    splash lasts its 2 seconds (at 60, in about as many animation frames as game frames), and the
    fall to the floor as long as its game frames take at 60."""
    for hertz in (30, 60, 144):
        page = browser.new_page()
        try:
            splash, fall, peak = play_once(page, url, hertz)
        finally:
            page.close()
        name = "%d Hz display" % hertz
        if checks.check("%s: the splash ends" % name, splash):
            splash.judge(checks, name, "the splash", hertz == 30, SHOWN_SHARE_AT_60 if hertz == 60 else None)
        if checks.check("%s: the bird falls to the floor" % name, fall):
            fall.judge(checks, name, "the fall from the start of play to the floor", hertz == 30)
            checks.equal("%s: keydown and keyup of Up in one task are one jump: its peak" % name, peak, JUMP_PEAK)


def check_cross_origin_frame(checks, browser, host_url):
    """In a host's frame from another origin, before the player has touched it (where WebKit gives
    30 animation frames a second), the splash lasts its 2 seconds."""
    page = browser.new_page()
    try:
        page.add_script_before_page(TIMES)
        page.navigate(host_url + "host-1240x960.html")
        splash = splash_stretch(page, frame=True)
    finally:
        page.close()
    name = "cross-origin frame, before any input"
    if checks.check("%s: the splash ends" % name, splash):
        # Where the browser gives such a frame fewer animation frames (WebKit: 30 a second), two
        # game frames run in each.
        splash.judge(checks, name, "the splash", splash.shown < 0.75 * splash.frames)
