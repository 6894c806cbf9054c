"""A headless KWin's pictures and windows, through its own D-Bus interfaces.

Run as the player, on KWin's session bus (DBUS_SESSION_BUS_ADDRESS), writing its scripts into
KWIN_SCRIPTS, with KWin started with
KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1 and its scripts' lines in LOG (QT_LOGGING_RULES
kwin_scripting). Reads one command a line and answers each with one line:
  grab FILE     a PNG of the whole screen, in device pixels, no pointer   -> ok | error ...
  windows       each window's "CAPTION|FRAME X Y W H|SURFACE X Y W H" (points), joined by ";"
"""

import os
import re
import sys
import time

from gi.repository import Gio, GLib
from PIL import Image

bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
LOG = os.environ["KWIN_LOG"]
FOLDER = os.environ["KWIN_SCRIPTS"]  # where our scripts are written, for KWin to load
QIMAGE_FORMATS = {4: "BGRX", 5: "BGRA", 6: "BGRA"}  # QImage's RGB32, ARGB32, ARGB32_Premultiplied


def wait_for(name):
    """KWin takes its names on the bus a moment after its Wayland socket is there."""
    owned = []
    watch = Gio.bus_watch_name_on_connection(bus, name, Gio.BusNameWatcherFlags.NONE,
                                             lambda *_: owned.append(True), None)
    context = GLib.MainContext.default()
    while not owned:
        context.iteration(True)
    Gio.bus_unwatch_name(watch)


def when_there(call):
    """KWin takes its name on the bus before it has made its objects: a call is made again while
    the object is not there yet."""
    while True:
        try:
            return call()
        except GLib.Error as error:
            if "UnknownObject" not in error.message and "UnknownMethod" not in error.message:
                raise
        time.sleep(0.05)


def grab(path):
    wait_for("org.kde.KWin")
    read_end, write_end = os.pipe()
    fds = Gio.UnixFDList.new()
    index = fds.append(write_end)
    os.close(write_end)
    options = {"include-cursor": GLib.Variant("b", False), "native-resolution": GLib.Variant("b", True)}
    reply, _ = when_there(lambda: bus.call_with_unix_fd_list_sync(
        "org.kde.KWin", "/org/kde/KWin/ScreenShot2", "org.kde.KWin.ScreenShot2", "CaptureWorkspace",
        GLib.Variant("(a{sv}h)", (options, index)), GLib.VariantType("(a{sv})"), Gio.DBusCallFlags.NONE, -1,
        fds, None))
    del fds
    results = reply.unpack()[0]
    data = b""
    with os.fdopen(read_end, "rb") as pipe:
        while True:
            chunk = pipe.read(1 << 20)
            if not chunk:
                break
            data += chunk
    width, height, stride = results["width"], results["height"], results["stride"]
    mode = QIMAGE_FORMATS.get(results["format"])
    if mode is None:
        return "error: image format %d" % results["format"]
    image = Image.frombuffer("RGBA", (width, height), data, "raw", mode, stride, 1)
    image.convert("RGB").save(path, compress_level=1)
    return "ok"


def windows():
    """Each window's caption and geometry, printed by a script of ours into KWin's log."""
    wait_for("org.kde.KWin")
    mark = "zephlit-%d-%d" % (os.getpid(), time.monotonic_ns())
    path = os.path.join(FOLDER, mark + ".js")
    with open(path, "w") as script:
        script.write("""
var list = workspace.clientList();
var lines = [];
for (var i = 0; i < list.length; i++) {
    var w = list[i], f = w.frameGeometry, c = w.bufferGeometry;
    lines.push(w.caption + "|" + f.x + " " + f.y + " " + f.width + " " + f.height + "|" +
               c.x + " " + c.y + " " + c.width + " " + c.height);
}
print("%s " + lines.join(";"));
""" % mark)
    when_there(lambda: bus.call_sync("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", "loadScript",
                                     GLib.Variant("(ss)", (path, mark)), GLib.VariantType("(i)"),
                                     Gio.DBusCallFlags.NONE, -1, None))
    bus.call_sync("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", "start", None, None,
                  Gio.DBusCallFlags.NONE, -1, None)
    pattern = re.compile(re.escape(mark) + r"(.*)$")
    try:
        while True:
            with open(LOG, errors="replace") as log:
                for line in log:
                    found = pattern.search(line.rstrip("\n"))
                    if found:
                        return found.group(1).strip()
                    if path + ":" in line:
                        return "error: " + line.strip()
            time.sleep(0.05)  # until KWin has written the script's line
    finally:
        bus.call_sync("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", "unloadScript",
                      GLib.Variant("(s)", (mark,)), None, Gio.DBusCallFlags.NONE, -1, None)


def main():
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        try:
            answer = grab(words[1]) if words[0] == "grab" else windows() if words[0] == "windows" else \
                "error: unknown command"
        except (GLib.Error, KeyError, OSError, ValueError) as error:
            answer = "error: %s" % error
        print(answer, flush=True)


main()
