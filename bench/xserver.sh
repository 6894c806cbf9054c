# Sourced by the benchmark's scripts: starts a virtual X server of our own (large enough for the
# play window, which grows right and down from the centred menu window), exports DISPLAY, and
# stops it when the script ends. Callers set `work` to a temporary folder first.
display_file=$work/display
Xvfb -displayfd 3 -screen 0 1920x1440x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do [ -s "$display_file" ] && break; sleep 0.05; done
if [ ! -s "$display_file" ]; then
    echo "Xvfb did not start" >&2
    exit 1
fi
export DISPLAY=":$(head -n1 "$display_file")"
# X11 for every program, as in an X11 session: GLFW would try Wayland first otherwise.
unset WAYLAND_DISPLAY
export XDG_SESSION_TYPE=x11
