"""The benchmark's browser rows: the web build in headless Chromium against a bare raylib web loop
drawing the same frames (bench/web_same.cpp), run alternately in a fresh browser each.

    python3 bench/browser.py BUILD_WEB RUNS | build/bench/zephlit_bench browser
    python3 bench/browser.py BUILD_WEB RUNS captures | build/bench/zephlit_bench browser-captures

BUILD_WEB is build-web/, with the game's page at its root and the bare loop's in bench/. Each run
loads the page, lets the splash run out, rests the pointer on "Game Start" and counts ten
seconds of the menu, then clicks it and counts ten seconds of play. Frames are timed in the page
as each is presented (the event both programs send for it, named in the page–game contract:
tests/web/page_contract.py); CPU time is that of all the browser's processes over the same ten
seconds. Then the game's first frame once more per run
over a slow link (1.6 Mbit/s, 150 ms latency, no cache), served gzip-compressed and, alternately,
brotli-compressed ("slow" and "slow-br"). Writes each
run's records as it ends, in the benchmark's record lines (bench/runs.cpp reads them), and "end" after the last: zephlit_bench
turns them into the table's rows, the group's other figures and its goals line.

With "engines", the game in WebKit (WebKitGTK's MiniBrowser through its WebDriver, on an Xvfb of
its own) and the game's speed in Chromium and WebKit ("webkit", "webkit-slow", "speed-..."): WebKit's
menu and play as above, its first frame over the same slow link (made here by the server, as
WebKitGTK has no throttling of its own: each answer held for the link's round trip, every byte
paced to its throughput), and the game frames a second over five seconds of the menu on stand-in
displays of 30 and 144 Hz (tests/web/rate.py) and in a host's frame from another origin before any
input. A speed run records its game frames as scene 1 and the animation frames the game was shown
in over the same seconds as scene 2.

With "captures", the game alone instead, in the same menu and play: ten seconds with F12 pressed
once a second against ten without ("web F12"), and ten seconds recording with Ctrl+F12 against
ten not recording ("web rec.")."""

import gzip
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))

# The browser drivers from the tests' support and the page-building parts of their checks, on the
# path bench/run.sh gives.
import cdp  # noqa: E402
import embedded  # noqa: E402
import rate  # noqa: E402
import webkit  # noqa: E402
from page_contract import FRAME_PRESENTED, FRAMES_SHOWN, GAME  # noqa: E402
from walkthrough import serve, start_xvfb  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(HERE), "scripts"))
import serve_web  # noqa: E402

SPLASH_FRAMES = GAME["splashFrames"]
# The play scene has begun once the canvas has its size.
IN_PLAY = "Module.canvas.width === %d" % GAME["GamescreenWidth"]
POINTER = (690, 270)  # on "Game Start", as in the desktop rows
SETTLE_S = 1.0        # after a scene starts, before its frames count
MEASURE_S = 10.0

# Installed in each page before its own scripts: the time of every presented frame, in
# milliseconds since the navigation started.
PROBE = """
window.zephlitBench = { times: [] };
document.addEventListener("%s", () => zephlitBench.times.push(performance.now()), true);
""" % FRAME_PRESENTED

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")

# The scenes as the records number them (bench/frames.h).
PHASES = {"menu": 1, "play": 2}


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


class Scene:
    """One scene's ten seconds in one run."""

    def __init__(self, times, cpu_ms, seconds):
        self.intervals = [b - a for a, b in zip(times, times[1:])]
        self.frames = len(times)
        self.seconds = seconds
        self.cpu_ms = cpu_ms


def measure(browser, page):
    time.sleep(SETTLE_S)
    start, cpu = page.evaluate("performance.now()"), process_tree_cpu_ms(browser.process.pid)
    time.sleep(MEASURE_S)
    end, cpu_end = page.evaluate("performance.now()"), process_tree_cpu_ms(browser.process.pid)
    times = page.evaluate("zephlitBench.times.filter(t => t >= %f && t < %f)" % (start, end))
    return Scene(times, cpu_end - cpu, (end - start) / 1000.0)


def brotli_size(data):
    return len(subprocess.run(["brotli", "-c", "-q", "11"], input=data, stdout=subprocess.PIPE, check=True).stdout)


# The files a page loads before its first frame.
PAGE_FILES = ("index.html", "index.js", "index.wasm")


def loaded_bytes(page, folder):
    """What the page loaded, per file: the bytes transferred (HTTP headers included), the file's
    size, and its gzip and brotli sizes, which a host that compresses would send instead: its
    compressed copies beside it where the build made them (as the release's zip holds them), else
    what gzip -9 and brotli -q 11 make of it."""
    urls = {e["requestId"]: e["response"]["url"] for e in page.events("Network.responseReceived")}
    files = {}
    for finished in page.events("Network.loadingFinished"):
        url = urls.get(finished["requestId"])
        if url is None:
            continue
        name = url.split("?")[0].split("/")[-1] or "index.html"
        # The page's own files, as they came first: what the page fetches after its first frame
        # (its icons, its manifest, its files again for its offline copy) is not what it loads.
        if name not in PAGE_FILES or name in files:
            continue
        with open(os.path.join(folder, name), "rb") as f:
            data = f.read()
        copy = os.path.join(folder, name)
        gzipped = os.path.getsize(copy + ".gz") if os.path.isfile(copy + ".gz") else len(gzip.compress(data, 9))
        brotlied = os.path.getsize(copy + ".br") if os.path.isfile(copy + ".br") else brotli_size(data)
        files[name] = (int(finished["encodedDataLength"]), len(data), gzipped, brotlied)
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
        if not page.wait_for(IN_PLAY, timeout=10):
            raise RuntimeError("%s: the play scene never came" % url)
        play = measure(browser, page)
        return {"first": first, "menu": menu, "play": play, "bytes": loaded_bytes(page, folder)}
    finally:
        browser.close()


# A player's slow link: 1.6 Mbit/s each way, 150 ms latency, no cache, the files served compressed
# as static hosts serve them.
SLOW_LINK = {"offline": False, "latency": 150, "downloadThroughput": 1.6e6 / 8, "uploadThroughput": 1.6e6 / 8}


def slow_link_first_frame(url):
    """Navigation to the game's first frame over the slow link, in a fresh browser: its run's
    records (the first frame, and the bytes each file took on the link)."""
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
        names = {e["requestId"]: e["response"]["url"].split("?")[0].split("/")[-1] or "index.html"
                 for e in page.events("Network.responseReceived")}
        sent = {}
        for e in page.events("Network.loadingFinished"):
            name = names.get(e["requestId"], "other")
            # The first frame's files, each as it first came (see loaded_bytes).
            if name in PAGE_FILES and name not in sent:
                sent[name] = int(e["encodedDataLength"])
        return {"first": page.evaluate("zephlitBench.times[0]"),
                "bytes": {name: (n, 0, 0, 0) for name, n in sent.items()}}
    finally:
        browser.close()


def write_run(key, result):
    """One run's records: "run KEY", then its first frame, each scene's stretch and frame
    intervals, the files it loaded and the screenshots it saved, whichever it measured."""
    lines = ["run %s" % key]
    if "first" in result:
        lines.append("first-frame %.3f" % result["first"])
    for scene, phase in PHASES.items():
        if scene not in result:
            continue
        measured = result[scene]
        lines.append("scene %d %d %.4f %.3f" % (phase, measured.frames, measured.seconds, measured.cpu_ms))
        lines.extend("frame %d %.4f" % (phase, interval) for interval in measured.intervals)
    for name, sizes in sorted(result.get("bytes", {}).items()):
        lines.append("file %s %s" % (name, " ".join("%d" % n for n in sizes)))
    if "screenshots" in result:
        lines.append("screenshots %d" % result["screenshots"])
    print("\n".join(lines), flush=True)


class SlowLinkHandler(serve_web.Handler):
    """serve_web's answers over the slow link: each held for the link's round trip, and its bytes,
    with every other answer's, let through at the link's throughput."""

    pace = threading.Lock()
    next_free = [0.0]
    CHUNK = 4096

    def do_GET(self):
        time.sleep(SLOW_LINK["latency"] / 1000.0)
        try:
            super().do_GET()
        except (BrokenPipeError, ConnectionResetError):
            # The page left once its first frame came, while its icons and offline copy were
            # still on their way.
            pass

    def setup(self):
        super().setup()
        raw, handler = self.wfile, type(self)

        class Paced:
            def write(self, data):
                for i in range(0, len(data), handler.CHUNK):
                    piece = data[i:i + handler.CHUNK]
                    with handler.pace:
                        start = max(time.monotonic(), handler.next_free[0])
                        handler.next_free[0] = start + len(piece) / SLOW_LINK["downloadThroughput"]
                    time.sleep(max(0.0, start - time.monotonic()))
                    raw.write(piece)
                return len(data)

            def __getattr__(self, name):
                # Everything but the writing is the connection's own (flush, close, closed).
                return getattr(raw, name)

        self.wfile = Paced()


# The page's files and the bytes each came in (its body as sent: WebKit gives no transfer sizes).
LOADED = ("[['index.html', performance.getEntriesByType('navigation')[0].encodedBodySize]].concat("
          "performance.getEntriesByType('resource').map(r => [r.name.split('/').pop(), r.encodedBodySize]))")


def webkit_measure(page, frame=False, seconds=MEASURE_S):
    """A scene's stretch in WebKit, as measure() takes it (no CPU time: the browser is the
    driver's)."""
    realm = page.frame_realm() if frame else None
    time.sleep(SETTLE_S)
    start = page.evaluate("[performance.now(), %s]" % FRAMES_SHOWN, realm=realm)
    time.sleep(seconds)
    end = page.evaluate("[performance.now(), %s]" % FRAMES_SHOWN, realm=realm)
    times = page.evaluate("zephlitBench.times.filter(t => t >= %f && t < %f)" % (start[0], end[0]), realm=realm)
    return Scene(times, 0.0, (end[0] - start[0]) / 1000.0), end[1] - start[1]


def webkit_run(browser, url, folder):
    """The game in WebKit: first frame, menu, play, bytes as the page's resource timing has them."""
    page = browser.new_page()
    page.add_script_before_page(PROBE)
    page.navigate(url)
    if not page.wait_for("window.zephlitBench && zephlitBench.times.length > %d" % (SPLASH_FRAMES + 1), timeout=60):
        raise RuntimeError("WebKit: the menu never came")
    first = page.evaluate("zephlitBench.times[0]")
    left, top = page.evaluate("(() => { const r = Module.canvas.getBoundingClientRect(); return [r.left, r.top]; })()")
    x, y = left + POINTER[0] + 0.5, top + POINTER[1] + 0.5
    page.move(x, y)
    menu = webkit_measure(page)[0]
    page.click(x, y)
    if not page.wait_for(IN_PLAY, timeout=10):
        raise RuntimeError("WebKit: the play scene never came")
    play = webkit_measure(page)[0]
    files = {}
    for name, sent in page.evaluate(LOADED):
        # The page's own files as they first came (see loaded_bytes).
        if name not in PAGE_FILES or name in files:
            continue
        with open(os.path.join(folder, name), "rb") as f:
            data = f.read()
        copy = os.path.join(folder, name)
        files[name] = (int(sent), len(data), os.path.getsize(copy + ".gz"), os.path.getsize(copy + ".br"))
    page.close()
    return {"first": first, "menu": menu, "play": play, "bytes": files}


def webkit_slow_first_frame(browser, url):
    page = browser.new_page()
    page.add_script_before_page(PROBE)
    page.navigate(url)
    if not page.wait_for("window.zephlitBench && zephlitBench.times.length > 0", timeout=60):
        raise RuntimeError("WebKit: no first frame over the slow link")
    first = page.evaluate("zephlitBench.times[0]")
    sent = {}
    for name, n in page.evaluate(LOADED):
        if name in PAGE_FILES and name not in sent:
            sent[name] = n
    page.close()
    return {"first": first, "bytes": {name: (n, 0, 0, 0) for name, n in sent.items()}}


SPEED_S = 5.0
# The splash's frame from which on its frames count for the speed in a host's frame: the first
# few come while the page is still busy starting.
SPLASH_SETTLED = 10


def speed_run(browser, url, host_url, display):
    """The game frames and animation frames over SPEED_S of the menu on a stand-in display of
    `display` Hz, or ("frame") over the splash in a host's frame from another origin before input."""
    page = browser.new_page()
    if display == "frame":
        # The splash's frames on the schedule, the two seconds before the menu, nothing touched.
        page.add_script_before_page(rate.TIMES)
        page.navigate(host_url + "host-1240x960.html")
        splash = rate.splash_stretch(page, frame=True, first=SPLASH_SETTLED)
        page.close()
        if not splash:
            raise RuntimeError("%s: the splash never ended in the host's frame" % browser.name)
        return {"menu": Scene([0.0] * splash.frames, 0.0, splash.wall),
                "play": Scene([0.0] * splash.shown, 0.0, splash.wall)}
    else:
        page.add_script_before_page(rate.STAND_INS[display] + PROBE)
        page.navigate(url)
        page.wait_for("window.Module && document.title === 'Zephlit Main Menu'", timeout=60)
        scene, shown = webkit_measure(page, seconds=SPEED_S)
    page.close()
    return {"menu": scene, "play": Scene([0.0] * shown, 0.0, scene.seconds)}


def engines_main(build, runs):
    """WebKit's rows and the game's speed rows (see the top)."""
    server = serve_web.serve(build)
    url = "http://127.0.0.1:%d/" % server.server_address[1]
    injector = webkit.Injector()
    injected = serve_web.serve(build, handler_class=injector.handler(serve_web.Handler, serve_web.compress))
    injected_url = "http://127.0.0.1:%d/" % injected.server_address[1]
    hosts = tempfile.mkdtemp(prefix="zephlit-bench-hosts-")
    embedded.write_host_pages(hosts, injected_url)
    host = serve(hosts)
    host_url = "http://127.0.0.1:%d/" % host.server_address[1]
    slow = serve_web.serve(build, handler_class=injector.handler(SlowLinkHandler, serve_web.compress))
    slow_url = "http://127.0.0.1:%d/" % slow.server_address[1]
    xvfb, display = start_xvfb()
    chromium_hosts = tempfile.mkdtemp(prefix="zephlit-bench-hosts-")
    embedded.write_host_pages(chromium_hosts, url)
    chromium_host = serve(chromium_hosts)
    chromium_host_url = "http://127.0.0.1:%d/" % chromium_host.server_address[1]
    try:
        for run in range(runs):
            print("run %d of %d" % (run + 1, runs), file=sys.stderr)
            browser = webkit.Browser(display, injector)
            try:
                write_run("webkit", webkit_run(browser, injected_url, build))
                write_run("webkit-slow", webkit_slow_first_frame(browser, slow_url))
                for shown in (30, 144, "frame"):
                    write_run("speed-webkit-%s" % shown, speed_run(browser, injected_url, host_url, shown))
            finally:
                browser.close()
            browser = cdp.Browser()
            try:
                for shown in (30, 144, "frame"):
                    write_run("speed-chromium-%s" % shown, speed_run(browser, url, chromium_host_url, shown))
            finally:
                browser.close()
    finally:
        for s in (server, host, injected, slow, chromium_host):
            s.shutdown()
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(hosts, ignore_errors=True)
        shutil.rmtree(chromium_hosts, ignore_errors=True)
    print("end")
    return 0


def main():
    if len(sys.argv) == 4 and sys.argv[3] == "engines" and sys.argv[2].isdigit() and int(sys.argv[2]) >= 1:
        return engines_main(os.path.abspath(sys.argv[1]), int(sys.argv[2]))
    if len(sys.argv) == 4 and sys.argv[3] == "captures" and sys.argv[2].isdigit() and int(sys.argv[2]) >= 1:
        return capture_main(os.path.abspath(sys.argv[1]), int(sys.argv[2]))
    if len(sys.argv) != 3 or not sys.argv[2].isdigit() or int(sys.argv[2]) < 1:
        print("usage: python3 bench/browser.py BUILD_WEB RUNS [captures|engines]"
              " | build/bench/zephlit_bench browser[-captures|-engines]", file=sys.stderr)
        return 2
    build, runs = os.path.abspath(sys.argv[1]), int(sys.argv[2])
    server = serve(build)
    base = "http://127.0.0.1:%d/" % server.server_address[1]
    programs = [("game", base, build), ("bare", base + "bench/", os.path.join(build, "bench"))]
    try:
        for run in range(runs):
            print("run %d of %d" % (run + 1, runs), file=sys.stderr)
            for key, url, folder in (programs if run % 2 == 0 else programs[::-1]):
                write_run(key, run_once(url, folder))
    finally:
        server.shutdown()
    # The game's first frame over the slow link, once per run each, served as static hosts serve
    # it: by a host that sends gzip only, and by one that sends brotli, alternately.
    servers = [("slow", serve_web.serve(build, encodings=["gzip"])), ("slow-br", serve_web.serve(build))]
    try:
        for run in range(runs):
            for key, server in (servers if run % 2 == 0 else servers[::-1]):
                write_run(key, slow_link_first_frame("http://127.0.0.1:%d/" % server.server_address[1]))
    finally:
        for _, server in servers:
            server.shutdown()
    print("end")
    return 0


# The capture rows: F12 once a second over the ten seconds of a scene, each press held as a
# player's; a recording started after the scene settles and stopped after its ten seconds.
SCREENSHOTS_PER_SCENE = 10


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
        if not page.wait_for(IN_PLAY, timeout=10):
            raise RuntimeError("%s: the play scene never came" % url)
        play = scene()
        # The screenshots as the player gets them, as downloads (the shortened script keeps no
        # name for its file system to be asked from outside). The last may still be on their
        # way: waited for by their names, as many as there were presses (a press the game
        # refused never comes); a download still being written has a name of its own.
        def saved():
            return [n for n in os.listdir(downloads) if n.startswith("screenshot") and n.endswith(".png")]
        deadline = time.monotonic() + 10
        while how == "F12" and len(saved()) < 2 * SCREENSHOTS_PER_SCENE and time.monotonic() < deadline:
            time.sleep(0.05)
        return {"menu": menu, "play": play, "screenshots": len(saved())}
    finally:
        browser.close()
        shutil.rmtree(downloads, ignore_errors=True)


def capture_main(build, runs):
    server = serve(build)
    url = "http://127.0.0.1:%d/" % server.server_address[1]
    kinds = [("plain", None), ("F12", "F12"), ("record", "record")]
    try:
        for run in range(runs):
            print("run %d of %d" % (run + 1, runs), file=sys.stderr)
            for key, how in (kinds if run % 2 == 0 else kinds[::-1]):
                write_run(key, capture_run(url, how))
    finally:
        server.shutdown()
    print("end")
    return 0


if __name__ == "__main__":
    sys.exit(main())
