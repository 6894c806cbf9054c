"""A headless mutter's output scale, input and pictures, through its own D-Bus interfaces.

Run as the player, on mutter's session bus (DBUS_SESSION_BUS_ADDRESS) and beside its PipeWire
(XDG_RUNTIME_DIR). Reads one command a line and answers each with one line once mutter has it:
  scale S          the monitor at scale S (DisplayConfig)        -> ok | error ...
  start            a remote desktop session with a screen cast of
                   the monitor tied to it, the pointer left out   -> ok
  move X Y         the pointer to X, Y (the monitor's pixels)     -> ok
  button 0|1       the left button up or down                     -> ok
  key CODE 0|1     a key by its Linux code, up or down            -> ok
  grab FILE        a PNG of the monitor as it is                  -> ok | error ...
  overview         gnome-shell's overview hidden (Shell.Eval)     -> ok | error ...
"""

import sys
import time

import gi

gi.require_version("Gst", "1.0")
gi.require_version("GstApp", "1.0")
from gi.repository import Gio, GLib, Gst, GstApp  # noqa: E402  (after the versions asked for)
from PIL import Image  # noqa: E402

MONITOR = "Meta-0"  # a headless mutter's virtual monitor
BUTTON_LEFT = 0x110  # BTN_LEFT
CURSOR_HIDDEN = 0  # the screen cast's cursor-mode
METHOD_TEMPORARY = 1  # ApplyMonitorsConfig: until the next change
POLL_NS = 200 * 1000 * 1000  # how often a wait for the first frame looks for the stream's error
RESTARTS = 1000  # the stream's restarts and looks for its first frame, at most, for one picture

bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)


def wait_for(name):
    """mutter takes its names on the bus a moment after its Wayland socket is there."""
    owned = []
    watch = Gio.bus_watch_name_on_connection(bus, name, Gio.BusNameWatcherFlags.NONE,
                                             lambda *_: owned.append(True), None)
    context = GLib.MainContext.default()
    while not owned:
        context.iteration(True)
    Gio.bus_unwatch_name(watch)


def call(path, interface, method, args=None, reply=None, service=None):
    service = service or ".".join(interface.split(".")[:4])
    return bus.call_sync(service, path, interface, method, args,
                         GLib.VariantType(reply) if reply else None,
                         Gio.DBusCallFlags.NONE, -1, None)


def set_scale(scale):
    wait_for("org.gnome.Mutter.DisplayConfig")
    serial, monitors, _logical, _props = call(
        "/org/gnome/Mutter/DisplayConfig", "org.gnome.Mutter.DisplayConfig", "GetCurrentState",
        reply="(ua((ssss)a(siiddada{sv})a{sv})a(iiduba(ssss)a{sv})a{sv})").unpack()
    (connector, _vendor, _product, _serial), modes, _ = monitors[0]
    mode = next(m for m in modes if m[6].get("is-current"))
    if not any(abs(s - scale) < 1e-6 for s in mode[5]):
        return "error: scale %g not offered (%s)" % (scale, " ".join("%g" % s for s in mode[5]))
    scale = min(mode[5], key=lambda s: abs(s - scale))  # mutter's own figure, to the last bit
    config = GLib.Variant("(uua(iiduba(ssa{sv}))a{sv})",
                          (serial, METHOD_TEMPORARY, [(0, 0, scale, 0, True, [(connector, mode[0], {})])], {}))
    bus.call_sync("org.gnome.Mutter.DisplayConfig", "/org/gnome/Mutter/DisplayConfig",
                  "org.gnome.Mutter.DisplayConfig", "ApplyMonitorsConfig", config, None,
                  Gio.DBusCallFlags.NONE, -1, None)
    return "ok"


def evaluated(script):
    """What gnome-shell makes of SCRIPT, once it has made its object (a moment after its name)."""
    wait_for("org.gnome.Shell")
    while True:
        try:
            done, result = call("/org/gnome/Shell", "org.gnome.Shell", "Eval", GLib.Variant("(s)", (script,)),
                                reply="(bs)", service="org.gnome.Shell").unpack()
            return result if done else "error: " + result
        except GLib.Error as error:
            if "UnknownMethod" not in error.message and "UnknownObject" not in error.message:
                raise
        time.sleep(0.05)


def until(script, value):
    while evaluated(script) != value:
        time.sleep(0.05)


def hide_overview():
    """gnome-shell starts in its overview, over the windows, once its start is over."""
    until("Main.layoutManager._startingUp", "false")
    evaluated("Main.overview.hide()")
    until("Main.overview.visible || Main.overview.animationInProgress", "false")
    return "ok"


class Remote:
    def start(self):
        wait_for("org.gnome.Mutter.RemoteDesktop")
        wait_for("org.gnome.Mutter.ScreenCast")
        (self.session,) = call("/org/gnome/Mutter/RemoteDesktop", "org.gnome.Mutter.RemoteDesktop",
                               "CreateSession", reply="(o)").unpack()
        session_id = bus.call_sync("org.gnome.Mutter.RemoteDesktop", self.session,
                                   "org.freedesktop.DBus.Properties", "Get",
                                   GLib.Variant("(ss)", ("org.gnome.Mutter.RemoteDesktop.Session", "SessionId")),
                                   GLib.VariantType("(v)"), Gio.DBusCallFlags.NONE, -1, None).unpack()[0]
        (cast,) = call("/org/gnome/Mutter/ScreenCast", "org.gnome.Mutter.ScreenCast", "CreateSession",
                       GLib.Variant("(a{sv})", ({"remote-desktop-session-id": GLib.Variant("s", session_id)},)),
                       reply="(o)").unpack()
        (self.stream,) = call(cast, "org.gnome.Mutter.ScreenCast.Session", "RecordMonitor",
                              GLib.Variant("(sa{sv})", (MONITOR, {"cursor-mode": GLib.Variant("u", CURSOR_HIDDEN)})),
                              reply="(o)", service="org.gnome.Mutter.ScreenCast").unpack()
        self.node = None

        def added(_conn, _sender, _path, _iface, _signal, params):
            self.node = params.unpack()[0]

        bus.signal_subscribe("org.gnome.Mutter.ScreenCast", "org.gnome.Mutter.ScreenCast.Stream",
                             "PipeWireStreamAdded", self.stream, None, Gio.DBusSignalFlags.NONE, added)
        self.desktop("Start")
        context = GLib.MainContext.default()
        while self.node is None:
            context.iteration(True)
        self.watch()
        return "ok"

    def desktop(self, method, signature=None, *args):
        bus.call_sync("org.gnome.Mutter.RemoteDesktop", self.session,
                      "org.gnome.Mutter.RemoteDesktop.Session", method,
                      GLib.Variant(signature, args) if signature else None, None,
                      Gio.DBusCallFlags.NONE, -1, None)
        return "ok"

    def move(self, x, y):
        return self.desktop("NotifyPointerMotionAbsolute", "(sdd)", self.stream, float(x), float(y))

    def button(self, down):
        return self.desktop("NotifyPointerButton", "(ib)", BUTTON_LEFT, down == "1")

    def key(self, code, down):
        return self.desktop("NotifyKeyboardKeycode", "(ub)", int(code), down == "1")

    # One consumer of the stream for the whole session: mutter sends a frame when the monitor
    # changes, and the sink keeps the latest, which is the monitor as it is.
    def watch(self):
        Gst.init(None)
        self.pipeline = Gst.parse_launch(
            "pipewiresrc path=%d always-copy=true ! videoconvert ! video/x-raw,format=RGBx ! "
            "appsink name=sink max-buffers=1 drop=true sync=false" % self.node)
        self.sink = self.pipeline.get_by_name("sink")
        self.latest = None
        self.pipeline.set_state(Gst.State.PLAYING)

    def failed(self):
        """The stream's error, if it had one: on a busy machine a first negotiation can fail."""
        message = self.pipeline.get_bus().pop_filtered(Gst.MessageType.ERROR | Gst.MessageType.EOS)
        if message is None:
            return None
        if message.type == Gst.MessageType.EOS:
            return "the stream ended"
        error, debug = message.parse_error()
        return "%s (%s)" % (error.message, debug)

    def restart(self, why):
        print("mutter_remote: the screen cast again: %s" % why, file=sys.stderr, flush=True)
        self.pipeline.set_state(Gst.State.NULL)
        self.latest = None
        self.pipeline.set_state(Gst.State.PLAYING)

    def grab(self, path):
        for _ in range(RESTARTS):
            why = self.failed()
            if why is not None:
                self.restart(why)
                continue
            sample = self.sink.try_pull_sample(0)
            while sample is not None:
                self.latest = sample
                sample = self.sink.try_pull_sample(0)
            if self.latest is not None:
                break
            # The stream's first frame, while the stream reports no error.
            self.latest = self.sink.try_pull_sample(POLL_NS)
            if self.latest is not None:
                break
        if self.latest is None:
            return "error: no frame from the screen cast"
        structure = self.latest.get_caps().get_structure(0)
        size = (structure.get_value("width"), structure.get_value("height"))
        buffer = self.latest.get_buffer()
        ok, mapped = buffer.map(Gst.MapFlags.READ)
        if not ok:
            return "error: cannot read the frame"
        try:
            Image.frombytes("RGBX", size, bytes(mapped.data)).convert("RGB").save(path, compress_level=1)
        finally:
            buffer.unmap(mapped)
        return "ok"


def main():
    remote = Remote()
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        try:
            if words[0] == "scale":
                answer = set_scale(float(words[1]))
            elif words[0] == "overview":
                answer = hide_overview()
            else:
                answer = getattr(remote, words[0])(*words[1:])
        except (GLib.Error, AttributeError, TypeError, ValueError, StopIteration) as error:
            answer = "error: %s" % error
        print(answer, flush=True)


main()
