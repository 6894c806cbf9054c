"""The page as an installable web app that plays offline after one visit: its manifest and icons
(each fetched, its size read), Chromium's installability, the offline worker storing the game's
files (each file's body sent once, the server's log says), the game played from them with the
server stopped, and a rebuilt game picked up on the next visit with the server back, the old
copy gone. Part of the browser walk-through, in each browser; on a server of its own (an origin
of its own), whose folder is a copy of the bundle.

    /usr/bin/python3 tests/web/offline.py BUNDLE_DIR [--browser chromium|firefox|webkit]

runs these checks alone, as the walk-through does."""

import collections
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile

from picture import GAME_START, BIRD_COLUMNS, DARKGREEN

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "scripts"))
import serve_web  # noqa: E402

# What the page links once its first frame is shown: rel, href, sizes; and each icon's size.
LINKS = [["icon", "icons/favicon.svg", "any"], ["icon", "icons/favicon-32.png", "32x32"],
         ["apple-touch-icon", "icons/apple-touch-icon.png", "180x180"], ["manifest", "manifest.webmanifest", None]]
ICON_SIZES = {"icons/favicon.svg": [64, 64], "icons/favicon-32.png": [32, 32], "icons/apple-touch-icon.png": [180, 180],
              "icons/icon-192.png": [192, 192], "icons/icon-512.png": [512, 512],
              "icons/icon-maskable-512.png": [512, 512]}
# The files the worker stores, by their paths on the server.
STORED = ["/", "/index.js", "/index.wasm", "/manifest.webmanifest"] + ["/" + name for name in ICON_SIZES]
# Read from the HTTP cache to be stored, which WebKit's test session has none of.
WEBKIT_TWICE = ["/", "/index.js"]
# The bundle's files the server serves (a copy of them: the round changes one).
SERVED = ["index.html", "index.js", "index.wasm", "offline.js", "manifest.webmanifest", "icons"]

BUILD = "document.querySelector('meta[name=zephlit-build]').content"
CACHES = "caches.keys().then(names => names.join(' '))"
STORED_PATHS = ("caches.open('zephlit-' + %s).then(c => c.keys())"
                ".then(requests => requests.map(r => new URL(r.url).pathname).sort())" % BUILD)
PAGE_LINKS = ("[...document.querySelectorAll('link')].map(l => [l.rel, l.getAttribute('href'),"
              " l.getAttribute('sizes')]).filter(l => l[0] !== 'preload' && l[1] !== 'data:,')")
# An image's size as the browser reads it, fetched from the page.
IMAGE_SIZE = """new Promise(done => {
    const image = new Image();
    image.onload = () => done([image.naturalWidth, image.naturalHeight]);
    image.onerror = () => done(null);
    image.src = %s;
})"""


def copy_bundle(bundle):
    copy = tempfile.mkdtemp(prefix="zephlit-offline-")
    for name in os.listdir(bundle):
        if any(name == served or name.startswith(served + ".") for served in SERVED):
            source = os.path.join(bundle, name)
            if os.path.isdir(source):
                shutil.copytree(source, os.path.join(copy, name))
            else:
                # Times kept: the compressed copies stay as new as their files.
                shutil.copy2(source, copy)
    return copy


def rebuild_with_a_byte_changed(copy):
    """One byte of the page's help changed, then the build named again as the build names it;
    the page's stale compressed copies go (the server compresses it itself)."""
    page = os.path.join(copy, "index.html")
    with open(page, "rb") as f:
        text = f.read()
    with open(page, "wb") as f:
        f.write(text.replace(b"Gamepad: d-pad", b"Gamepad: D-pad", 1))
    for suffix in (".br", ".gz"):
        os.unlink(page + suffix)
    return subprocess.run([sys.executable, os.path.join(ROOT, "scripts", "web_build_name.py"), copy],
                          stdout=subprocess.PIPE, text=True, check=True).stdout.strip()


def check_installable(checks, browser, page, base):
    """The page's links, the manifest's fields and every icon, fetched and measured."""
    checks.equal("install: the page links its icons, touch icon and manifest after its first frame",
                 page.evaluate(PAGE_LINKS), LINKS)
    description = page.evaluate("document.querySelector('meta[name=description]').content")
    checks.check("install: the page has a description and a theme colour", len(description) > 40 and
                 page.evaluate("document.querySelector('meta[name=theme-color]').content") == "#181818", description)
    manifest = json.loads(page.evaluate("fetch('manifest.webmanifest').then(r => r.text())"))
    fields = {key: manifest.get(key) for key in ("name", "short_name", "start_url", "display", "background_color",
                                                 "theme_color")}
    checks.equal("install: the manifest's name, short name, start, display and colours", fields,
                 {"name": "Zephlit", "short_name": "Zephlit", "start_url": "./", "display": "fullscreen",
                  "background_color": "#181818", "theme_color": "#181818"})
    checks.check("install: the manifest's description, and standalone where fullscreen is not offered",
                 len(manifest.get("description", "")) > 40
                 and manifest.get("display_override") == ["fullscreen", "standalone"], repr(manifest))
    icons = manifest.get("icons", [])
    checks.check("install: the manifest's icons are 192 and 512 px, one of them maskable",
                 {"192x192", "512x512"} <= {icon["sizes"] for icon in icons}
                 and any(icon.get("purpose") == "maskable" for icon in icons), repr(icons))
    sizes = {icon["src"]: [int(n) for n in icon["sizes"].split("x")] for icon in icons}
    for link in LINKS[:3]:
        sizes[link[1]] = ICON_SIZES[link[1]]
    for src, size in sorted(sizes.items()):
        checks.equal("install: %s is fetched and %dx%d" % (src, size[0], size[1]),
                     page.evaluate(IMAGE_SIZE % json.dumps(src)), size)
    if browser.name == "chromium":
        errors = page.send("Page.getInstallabilityErrors")["installabilityErrors"]
        checks.equal("install: Chromium finds the page installable (no installability errors)", errors, [])


def check_jump(checks, page):
    """Play: Up makes the falling bird climb."""
    find = "zephlitProbe.find(%%d, %s, [%d, 0, %d, 899])" % (json.dumps(DARKGREEN), BIRD_COLUMNS[0], BIRD_COLUMNS[1])
    box = page.evaluate(find % page.evaluate("zephlitProbe.next()"))
    page.press("Up")
    tops = []
    for _ in range(6):
        later = page.evaluate(find % page.evaluate("zephlitProbe.next()"))
        tops.append(later and later["top"])
    return checks.check("offline: Up makes the bird jump", box is not None and None not in tops
                        and min(tops) < box["top"], "bird top %r, then %r" % (box and box["top"], tops))


def click_game_start(page):
    x, y, w, h = GAME_START
    left, top, scale = page.evaluate("(() => { const r = Module.canvas.getBoundingClientRect();"
                                     " return [r.left, r.top, r.width / Module.canvas.width]; })()")
    page.click(left + (x + w / 2) * scale, top + (y + h / 2) * scale)


def tracked(handler_class):
    """The server's handler, noting each connection: a stopped server closes those kept open
    too, or a browser would go on being answered on them."""
    class Tracked(handler_class):
        def setup(self):
            super().setup()
            with self.lock:
                self.server.connections = getattr(self.server, "connections", set()) | {self.connection}
    return Tracked


def stop(server):
    server.shutdown()
    server.server_close()
    for connection in getattr(server, "connections", ()):
        try:
            connection.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        connection.close()


def check_offline_round(checks, page, url, server):
    """Played from what the worker stored, with the server stopped."""
    stop(server)
    page.evaluate("window.beforeReload = true")
    page.navigate(url)
    splash = page.wait_for("!window.beforeReload && zephlitProbe.has(1) && zephlitProbe.info(1).title", timeout=30)
    if not checks.equal("offline: the server stopped, the page reloaded shows the splash", splash,
                        "Zephlit Logo Screen"):
        return
    if not checks.check("offline: the menu comes", page.wait_for("document.title === 'Zephlit Main Menu'")):
        return
    click_game_start(page)
    if checks.check("offline: 'Game Start' starts the game",
                    page.wait_for("document.title === 'Zephlit' && Module.canvas.width === 1200", timeout=10)):
        check_jump(checks, page)


def check_install_and_offline(checks, browser, page, bundle, handler_class=serve_web.Handler):
    copy = copy_bundle(bundle)
    handler_class = tracked(handler_class)
    server = serve_web.serve(copy, handler_class=handler_class)
    port = server.server_address[1]
    url = "http://127.0.0.1:%d/" % port
    try:
        page.navigate(url)
        if not checks.check("install: the menu comes", page.wait_for("document.title === 'Zephlit Main Menu'")):
            return
        build = page.evaluate(BUILD)
        stored = page.wait_for("%s.then(names => names === 'zephlit-%s' && names)" % (CACHES, build), timeout=30)
        checks.equal("offline: the worker stores the files under the build's name", stored, "zephlit-" + build)
        checks.equal("offline: the stored files", page.evaluate(STORED_PATHS), sorted(STORED))
        # Read before the checks below ask for the files themselves.
        bodies = collections.Counter(server.bodies)
        worker = "/offline.js?build=" + build
        expected = collections.Counter(STORED + [worker])
        if browser.name == "webkit":
            # WebKitGTK under its WebDriver keeps no HTTP cache for the page's fetch to find the
            # page and its script in: those two come twice there, every other file once.
            again = [path for path in WEBKIT_TWICE if bodies[path] == 2]
            checks.note("the page and its script sent twice, WebKit's test session having no HTTP cache: %r"
                        % again)
            expected.update(again)
        checks.equal("offline: the first visit downloads each file's body once (the server's log)", bodies, expected)
        check_installable(checks, browser, page, url)
        check_offline_round(checks, page, url, server)

        rebuilt = rebuild_with_a_byte_changed(copy)
        server = serve_web.serve(copy, port=port, handler_class=handler_class)
        page.navigate(url)
        checks.check("new release: the page comes with the server back",
                     page.wait_for("document.title === 'Zephlit Main Menu'"))
        checks.check("new release: the page is the rebuilt one (%s, was %s)" % (rebuilt, build),
                     rebuilt != build and page.evaluate(BUILD) == rebuilt)
        stored = page.wait_for("%s.then(names => names === 'zephlit-%s' && names)" % (CACHES, rebuilt), timeout=30)
        checks.equal("new release: stored under its name, the old copy gone", stored, "zephlit-" + rebuilt)
    finally:
        # The origin's worker and its copies go: a later server on the same port is not its.
        try:
            page.evaluate("navigator.serviceWorker.getRegistrations().then(all => Promise.all(all.map(r =>"
                          " r.unregister()))).then(() => caches.keys()).then(names =>"
                          " Promise.all(names.map(n => caches.delete(n)))).then(() => true)")
        except Exception:
            pass
        stop(server)
        shutil.rmtree(copy, ignore_errors=True)


def main():
    import argparse
    import walkthrough
    parser = argparse.ArgumentParser()
    parser.add_argument("bundle")
    parser.add_argument("--browser", choices=("chromium", "firefox", "webkit"), default="chromium")
    args = parser.parse_args()
    checks = walkthrough.Checks(args.browser)
    injector = walkthrough.webkit.Injector()
    handler = injector.handler(serve_web.Handler, serve_web.compress) if args.browser == "webkit" else serve_web.Handler
    downloads = tempfile.mkdtemp(prefix="zephlit-downloads-")
    browser, helpers = walkthrough.open_browser(args.browser, downloads, injector)
    try:
        page = browser.new_page()
        page.add_script_before_page(walkthrough.probe_source([1]))
        check_install_and_offline(checks, browser, page, os.path.abspath(args.bundle), handler)
        problems = page.console_problems() if args.browser != "webkit" else []
        checks.check("console: no errors or warnings", not problems, "; ".join(problems[:5]))
    finally:
        browser.close()
        for helper in helpers:
            helper.terminate()
            helper.wait()
        shutil.rmtree(downloads, ignore_errors=True)
    print("web %s: %d passed, %d failed" % (args.browser, checks.passed, checks.failed))
    return 1 if checks.failed else 0


if __name__ == "__main__":
    sys.exit(main())
