"""The benchmark's browser rows: the web build in headless Chromium against a bare raylib web loop
drawing the same frames (bench/web_same.cpp), run alternately in a fresh browser each.

    python3 bench/browser.py BUILD_WEB RUNS
    python3 bench/browser.py BUILD_WEB RUNS captures

BUILD_WEB is build-web/, with the game's page at its root and the bare loop's in bench/. Each run
loads the page, lets the splash run out, rests the pointer on "Game Start" and counts ten
seconds of the menu, then clicks it and counts ten seconds of play. Frames are timed in the page
as each is presented (the "framepresented" event both programs send); CPU time is that of all
the browser's processes over the same ten seconds. Then the game's first frame once more per run
over a slow link (1.6 Mbit/s, 150 ms latency, no cache, served gzip-compressed). Prints the rows
in the columns of the benchmark's table, the group's other figures and its goals line.

With "captures", the game alone instead, in the same menu and play: ten seconds with F12 pressed
once a second against ten without ("web F12"), and ten seconds recording with Ctrl+F12 against
ten not recording ("web rec.")."""

import gzip
import os
import shutil
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "tests", "web"))

import cdp  # noqa: E402
from walkthrough import serve  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(HERE), "scripts"))
import serve_web  # noqa: E402

GROUP = "browser"
PERIOD_MS = 1000.0 / 60.0
LATE_MS = 25.0
SPLASH_FRAMES = 120
POINTER = (690, 270)  # on "Game Start", as in the desktop rows
SETTLE_S = 1.0        # after a scene starts, before its frames count
MEASURE_S = 10.0

# Goals of the group.
FPS_GOAL = 59.5            # frames per second over the ten seconds: 60 when rounded
P99_GOAL_MS = 20.0
FIRST_FRAME_GOAL_MS = 1000.0
GZIP_GOAL_BYTES = 300 * 1000
CPU_GOAL = 1.10            # game against the bare loop, every scene

# Installed in each page before its own scripts: the time of every presented frame, in
# milliseconds since the navigation started.
PROBE = """
window.zephlitBench = { times: [] };
document.addEventListener("framepresented", () => zephlitBench.times.push(performance.now()), true);
"""

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def process_tree_cpu_ms(root):
    """CPU time of the process `root` and all its descendants alive now, in milliseconds."""
    parents, ticks = {}, {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % name) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue  # gone meanwhile
        pid = int(name)
        # After the command's closing parenthesis: state, ppid, ..., utime and stime are the 12th
        # and 13th fields.
        parents[pid] = int(fields[1])
        ticks[pid] = int(fields[11]) + int(fields[12])
    children = {}
    for pid, parent in parents.items():
        children.setdefault(parent, []).append(pid)
    total, waiting = 0, [root]
    while waiting:
        pid = waiting.pop()
        total += ticks.get(pid, 0)
        waiting.extend(children.get(pid, []))
    return total * 1000.0 / CLOCK_TICKS


class Machine:
    """The whole machine's CPU time, to tell a slow program from a busy machine."""

    def __init__(self):
        self.start = self.now()

    @staticmethod
    def now():
        with open("/proc/stat") as f:
            v = [float(x) for x in f.readline().split()[1:9]]
        user, nice, system, idle, iowait, irq, softirq, steal = v
        return user + nice + system + irq + softirq, idle + iowait, steal

    def line(self):
        busy, idle, stolen = (b - a for a, b in zip(self.start, self.now()))
        everything = busy + idle + stolen
        with open("/proc/loadavg") as f:
            load = float(f.read().split()[0])
        return "%-9s machine meanwhile: CPUs %.0f%% busy, %.1f%% taken by the host, load average %.1f (%d CPUs)" % (
            GROUP, 100 * busy / everything, 100 * stolen / everything, load, os.cpu_count())


class Scene:
    """One scene's ten seconds in one run."""

    def __init__(self, times, cpu_ms, seconds):
        self.intervals = [b - a for a, b in zip(times, times[1:])]
        self.frames = len(times)
        self.fps = len(times) / seconds
        self.cpu_ms = cpu_ms


def measure(browser, page):
    time.sleep(SETTLE_S)
    start, cpu = page.evaluate("performance.now()"), process_tree_cpu_ms(browser.process.pid)
    time.sleep(MEASURE_S)
    end, cpu_end = page.evaluate("performance.now()"), process_tree_cpu_ms(browser.process.pid)
    times = page.evaluate("zephlitBench.times.filter(t => t >= %f && t < %f)" % (start, end))
    return Scene(times, cpu_end - cpu, (end - start) / 1000.0)


def loaded_bytes(page, folder):
    """What the page loaded, per file: the bytes transferred (HTTP headers included), the file's
    size, and what gzip -9 makes of it, which a host that compresses would send instead."""
    urls = {e["requestId"]: e["response"]["url"] for e in page.events("Network.responseReceived")}
    files = {}
    for finished in page.events("Network.loadingFinished"):
        url = urls.get(finished["requestId"])
        if url is None:
            continue
        name = url.split("?")[0].split("/")[-1] or "index.html"
        with open(os.path.join(folder, name), "rb") as f:
            data = f.read()
        files[name] = (int(finished["encodedDataLength"]), len(data), len(gzip.compress(data, 9)))
    return files


def run_once(url, folder):
    """One program in a fresh browser: first frame, menu, play, bytes."""
    browser = cdp.Browser()
    try:
        page = cdp.Page(browser)
        page.send("Network.enable")
        page.send("Page.addScriptToEvaluateOnNewDocument", {"source": PROBE})
        page.send("Page.navigate", {"url": url})
        if not page.wait_for("zephlitBench.times.length > %d" % (SPLASH_FRAMES + 1), timeout=60):
            raise RuntimeError("%s: the menu never came" % url)
        first = page.evaluate("zephlitBench.times[0]")
        left, top = page.evaluate("(() => { const r = Module.canvas.getBoundingClientRect();"
                                  " return [r.left, r.top]; })()")
        x, y = left + POINTER[0] + 0.5, top + POINTER[1] + 0.5
        page.mouse("mouseMoved", x, y)
        menu = measure(browser, page)
        page.mouse("mousePressed", x, y, button="left", buttons=1, clickCount=1)
        time.sleep(page.HOLD)
        page.mouse("mouseReleased", x, y, button="left", buttons=0, clickCount=1)
        if not page.wait_for("Module.canvas.width === 1200", timeout=10):
            raise RuntimeError("%s: the play scene never came" % url)
        play = measure(browser, page)
        return {"first": first, "menu": menu, "play": play, "bytes": loaded_bytes(page, folder)}
    finally:
        browser.close()


# A player's slow link: 1.6 Mbit/s each way, 150 ms latency, no cache, the files served gzip-compressed
# as static hosts serve them.
SLOW_LINK = {"offline": False, "latency": 150, "downloadThroughput": 1.6e6 / 8, "uploadThroughput": 1.6e6 / 8}


def slow_link_first_frame(url):
    """Navigation to the game's first frame over the slow link, in a fresh browser: (ms, bytes
    transferred)."""
    browser = cdp.Browser()
    try:
        page = cdp.Page(browser)
        page.send("Network.enable")
        page.send("Network.setCacheDisabled", {"cacheDisabled": True})
        page.send("Network.emulateNetworkConditions", SLOW_LINK)
        page.send("Page.addScriptToEvaluateOnNewDocument", {"source": PROBE})
        page.send("Page.navigate", {"url": url})
        if not page.wait_for("zephlitBench.times.length > 0", timeout=60):
            raise RuntimeError("%s: no first frame over the slow link" % url)
        sent = sum(int(e["encodedDataLength"]) for e in page.events("Network.loadingFinished"))
        return page.evaluate("zephlitBench.times[0]"), sent
    finally:
        browser.close()


def slow_link_rows(build, runs):
    """The slow-link row; returns the median first frame in milliseconds."""
    server = serve_web.serve(build)
    try:
        results = [slow_link_first_frame("http://127.0.0.1:%d/" % server.server_address[1]) for _ in range(runs)]
    finally:
        server.shutdown()
    firsts = [ms for ms, _ in results]
    print("%-9s slow link (1.6 Mbit/s, 150 ms, no cache, gzip): navigation to first frame: game %.0f ms (%.0f-%.0f),"
          " %s bytes transferred" % (GROUP, median(firsts), min(firsts), max(firsts), thousands(results[0][1])))
    return median(firsts), max(firsts)


def quantile(values, q):
    values = sorted(values)
    return values[min(int(q * (len(values) - 1) + 0.5), len(values) - 1)] if values else 0.0


def median(values):
    values = sorted(values)
    n = len(values)
    if n == 0:
        return 0.0
    return values[n // 2] if n % 2 else (values[n // 2 - 1] + values[n // 2]) / 2


class Goals:
    """The goals line, as the other groups print it."""

    def __init__(self):
        self.held, self.missed, self.undecided = [], [], []

    def judge(self, holds, goal, figure):
        (self.held if holds else self.missed).append("%s (%s)" % (goal, figure))

    def judge_spread(self, low, high, goal, name, figure):
        where = self.held if high <= goal else self.missed if low > goal else self.undecided
        where.append("%s (%s)" % (name, figure))

    def line(self):
        text = "goals %s: hold: %s. do not hold: %s." % (
            GROUP, "; ".join(self.held) or "none", "; ".join(self.missed) or "none")
        if self.undecided:
            text += " runs on both sides: %s." % "; ".join(self.undecided)
        return text


def row(scene, label, runs, ratios):
    intervals = [i for r in runs for i in r.intervals]
    frames = sum(r.frames for r in runs)
    cpu = sum(r.cpu_ms for r in runs) / frames if frames else 0.0
    spread = "%.3f-%.3f" % (min(ratios), max(ratios))
    print("%-9s %-7s %-11s %7d %9.3f %8.3f %8.3f %7d %10.3f %7.3f %13s" % (
        GROUP, scene, label, frames, median(intervals), quantile(intervals, 0.99), max(intervals),
        sum(1 for i in intervals if i > LATE_MS), cpu, median(ratios), spread))
    return quantile(intervals, 0.99)


def thousands(n):
    return "{:,}".format(n)


def main():
    if len(sys.argv) == 4 and sys.argv[3] == "captures" and sys.argv[2].isdigit() and int(sys.argv[2]) >= 1:
        return capture_main(os.path.abspath(sys.argv[1]), int(sys.argv[2]))
    if len(sys.argv) != 3 or not sys.argv[2].isdigit() or int(sys.argv[2]) < 1:
        print("usage: python3 bench/browser.py BUILD_WEB RUNS [captures]", file=sys.stderr)
        return 2
    build, runs = os.path.abspath(sys.argv[1]), int(sys.argv[2])
    server = serve(build)
    base = "http://127.0.0.1:%d/" % server.server_address[1]
    programs = [("game", base, build), ("bare loop", base + "bench/", os.path.join(build, "bench"))]
    results = {label: [] for label, _, _ in programs}
    machine = Machine()
    try:
        for run in range(runs):
            print("run %d of %d" % (run + 1, runs), file=sys.stderr)
            for label, url, folder in (programs if run % 2 == 0 else programs[::-1]):
                results[label].append(run_once(url, folder))
    finally:
        server.shutdown()

    game, bare = results["game"], results["bare loop"]
    goals = Goals()
    worst_p99, lowest_fps, lowest_scene = 0.0, None, ""
    # The CPU goal is judged as the other groups judge it: the worst scene's median, and over the
    # scenes the highest run and the highest of each scene's lowest run.
    worst_cpu, worst_cpu_scene, cpu_lowest, cpu_highest = 0.0, "", 0.0, 0.0
    fps_lines = []
    for scene in ("menu", "play"):
        ratios = [g[scene].cpu_ms / g[scene].frames / (b[scene].cpu_ms / b[scene].frames)
                  for g, b in zip(game, bare)]
        worst_p99 = max(worst_p99, row(scene, "game", [g[scene] for g in game], ratios))
        row(scene, "bare loop", [b[scene] for b in bare], [1.0] * len(bare))
        if median(ratios) > worst_cpu:
            worst_cpu, worst_cpu_scene = median(ratios), scene
        cpu_lowest, cpu_highest = max(cpu_lowest, min(ratios)), max(cpu_highest, max(ratios))
        game_fps = [g[scene].fps for g in game]
        if lowest_fps is None or min(game_fps) < lowest_fps:
            lowest_fps, lowest_scene = min(game_fps), scene
        fps_lines.append("%s game %.1f (%.1f-%.1f), bare loop %.1f" % (
            scene, median(game_fps), min(game_fps), max(game_fps), median(b[scene].fps for b in bare)))
    print("%-9s frames per second over %.0f s: %s" % (GROUP, MEASURE_S, "; ".join(fps_lines)))

    first_game, first_bare = [g["first"] for g in game], [b["first"] for b in bare]
    print("%-9s navigation to first frame: game %.0f ms (%.0f-%.0f), bare loop %.0f ms" % (
        GROUP, median(first_game), min(first_game), max(first_game), median(first_bare)))

    def bytes_line(label, files):
        sent, raw, packed = (sum(f[i] for f in files.values()) for i in range(3))
        each = ", ".join("%s %s/%s" % (name, thousands(f[1]), thousands(f[2])) for name, f in sorted(files.items()))
        print("%-9s bytes: %s %s transferred; files raw/gzip -9 %s/%s (%s)" % (
            GROUP, label, thousands(sent), thousands(raw), thousands(packed), each))
        return packed

    packed = bytes_line("game", game[0]["bytes"])
    bytes_line("bare loop", bare[0]["bytes"])
    slow_median, slow_slowest = slow_link_rows(build, runs)
    print(machine.line())

    goals.judge(lowest_fps >= FPS_GOAL, "60 fps in menu and play",
                "lowest run %.1f fps, %s" % (lowest_fps, lowest_scene))
    goals.judge(worst_p99 <= P99_GOAL_MS, "p99 <= %.0f ms" % P99_GOAL_MS, "worst %.3f ms" % worst_p99)
    goals.judge(median(first_game) <= FIRST_FRAME_GOAL_MS, "first frame within %.1f s" % (FIRST_FRAME_GOAL_MS / 1000),
                "median %.0f ms, slowest run %.0f ms" % (median(first_game), max(first_game)))
    goals.judge(slow_median <= FIRST_FRAME_GOAL_MS, "first frame within %.1f s on the slow link" % (FIRST_FRAME_GOAL_MS / 1000),
                "median %.0f ms, slowest run %.0f ms" % (slow_median, slow_slowest))
    goals.judge(packed < GZIP_GOAL_BYTES, "under %d KB gzip in all" % (GZIP_GOAL_BYTES // 1000),
                "%s bytes" % thousands(packed))
    goals.judge_spread(cpu_lowest, cpu_highest, CPU_GOAL, "cpu <= %.2fx bare loop in menu and play" % CPU_GOAL,
                       "worst median %.3fx, %s; highest run %.3fx; highest of the scenes' lowest runs %.3fx"
                       % (worst_cpu, worst_cpu_scene, cpu_highest, cpu_lowest))
    print(goals.line())
    return 0


# The capture rows: F12 once a second over the ten seconds of a scene, each press held as a
# player's; a recording started after the scene settles and stopped after its ten seconds.
SCREENSHOTS_PER_SCENE = 10
CAPTURE_P99_TOLERANCE_MS = 1.0  # a capture costs no frame: p99 within this of the scene without
SCREENSHOTS_IN_FS = "FS.readdir(FS.cwd()).filter(n => n.startsWith('screenshot')).length"


def measure_pressing(browser, page, press, presses):
    """A scene's ten seconds, as measure() takes them, with press() called `presses` times, once
    every MEASURE_S / presses seconds."""
    time.sleep(SETTLE_S)
    start, cpu = page.evaluate("performance.now()"), process_tree_cpu_ms(browser.process.pid)
    began = time.monotonic()
    for n in range(presses):
        time.sleep(max(0.0, began + n * MEASURE_S / presses - time.monotonic()))
        press()
    time.sleep(max(0.0, began + MEASURE_S - time.monotonic()))
    end, cpu_end = page.evaluate("performance.now()"), process_tree_cpu_ms(browser.process.pid)
    times = page.evaluate("zephlitBench.times.filter(t => t >= %f && t < %f)" % (start, end))
    return Scene(times, cpu_end - cpu, (end - start) / 1000.0)


def capture_run(url, how):
    """The game in a fresh browser, menu and play, with `how` the captures: None, "F12" or
    "record". Returns the two scenes and the screenshots the game saved."""
    browser = cdp.Browser()
    downloads = tempfile.mkdtemp(prefix="zephlit-bench-downloads-")
    try:
        browser.send("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": downloads})
        page = cdp.Page(browser)
        page.send("Page.addScriptToEvaluateOnNewDocument", {"source": PROBE})
        page.send("Page.navigate", {"url": url})
        if not page.wait_for("zephlitBench.times.length > %d" % (SPLASH_FRAMES + 1), timeout=60):
            raise RuntimeError("%s: the menu never came" % url)
        left, top = page.evaluate("(() => { const r = Module.canvas.getBoundingClientRect();"
                                  " return [r.left, r.top]; })()")
        x, y = left + POINTER[0] + 0.5, top + POINTER[1] + 0.5
        page.mouse("mouseMoved", x, y)

        def scene():
            if how == "F12":
                return measure_pressing(browser, page, lambda: page.press("F12"), SCREENSHOTS_PER_SCENE)
            if how == "record":
                page.press_with_control("F12")
                measured = measure(browser, page)
                page.press_with_control("F12")
                return measured
            return measure(browser, page)

        menu = scene()
        page.mouse("mousePressed", x, y, button="left", buttons=1, clickCount=1)
        time.sleep(page.HOLD)
        page.mouse("mouseReleased", x, y, button="left", buttons=0, clickCount=1)
        if not page.wait_for("Module.canvas.width === 1200", timeout=10):
            raise RuntimeError("%s: the play scene never came" % url)
        play = scene()
        # The last screenshots may still be on their way to their files.
        time.sleep(1.0)
        return {"menu": menu, "play": play, "screenshots": page.evaluate(SCREENSHOTS_IN_FS)}
    finally:
        browser.close()
        shutil.rmtree(downloads, ignore_errors=True)


def capture_row(group, scene, label, runs):
    """One row in the table's columns (no CPU reference here: the ratio is against the scene
    without the capture, printed as the spread's place holder)."""
    intervals = [i for r in runs for i in r.intervals]
    frames = sum(r.frames for r in runs)
    cpu = sum(r.cpu_ms for r in runs) / frames if frames else 0.0
    print("%-9s %-7s %-11s %7d %9.3f %8.3f %8.3f %7d %10.3f" % (
        group, scene, label, frames, median(intervals), quantile(intervals, 0.99), max(intervals),
        sum(1 for i in intervals if i > LATE_MS), cpu))
    return quantile(intervals, 0.99), max(intervals)


def capture_main(build, runs):
    server = serve(build)
    url = "http://127.0.0.1:%d/" % server.server_address[1]
    kinds = [None, "F12", "record"]
    results = {kind: [] for kind in kinds}
    machine = Machine()
    try:
        for run in range(runs):
            print("run %d of %d" % (run + 1, runs), file=sys.stderr)
            for kind in (kinds if run % 2 == 0 else kinds[::-1]):
                results[kind].append(capture_run(url, kind))
    finally:
        server.shutdown()

    plain = results[None]
    for group, kind, label, reference in (("web F12", "F12", "F12 x10", "no F12"),
                                          ("web rec.", "record", "recording", "not record.")):
        measured = results[kind]
        goals = Goals()
        worst_over, worst_scene, longest, lowest_fps, fps_lines = None, "", 0.0, None, []
        for scene in ("menu", "play"):
            p99, most = capture_row(group, scene, label, [r[scene] for r in measured])
            p99_plain, _ = capture_row(group, scene, reference, [r[scene] for r in plain])
            if worst_over is None or p99 - p99_plain > worst_over:
                worst_over, worst_scene = p99 - p99_plain, scene
            longest = max(longest, most)
            fps = [r[scene].fps for r in measured]
            if lowest_fps is None or min(fps) < lowest_fps:
                lowest_fps = min(fps)
            fps_lines.append("%s %s %.1f (%.1f-%.1f), %s %.1f" % (
                scene, label, median(fps), min(fps), max(fps), reference, median(r[scene].fps for r in plain)))
        print("%-9s frames per second over %.0f s: %s" % (group, MEASURE_S, "; ".join(fps_lines)))
        goals.judge(worst_over <= CAPTURE_P99_TOLERANCE_MS,
                    "p99 within %.0f ms of %s in menu and play" % (CAPTURE_P99_TOLERANCE_MS, reference),
                    "worst %+.3f ms, %s" % (worst_over, worst_scene))
        if kind == "F12":
            saved = [r["screenshots"] for r in measured]
            print("%-9s screenshots saved per run: %d (%d-%d) of %d presses" % (
                group, median(saved), min(saved), max(saved), 2 * SCREENSHOTS_PER_SCENE))
            goals.judge(min(saved) == 2 * SCREENSHOTS_PER_SCENE, "a file for every press",
                        "fewest in a run %d" % min(saved))
            goals.judge(longest <= LATE_MS, "no frame over 25 ms with F12", "longest %.3f ms" % longest)
        else:
            goals.judge(lowest_fps >= FPS_GOAL, "60 fps while recording", "lowest run %.1f fps" % lowest_fps)
        print(goals.line().replace("goals %s:" % GROUP, "goals %s:" % group, 1))
    print("%-9s%s" % ("web capt.", machine.line()[9:]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
