"""Presses shorter than a frame, for the browser checks (walkthrough.py, rate.py)."""

# A press and its release, or a click's press and release, dispatched in one task: they reach the
# game between two of its frames, and each still acts once.
QUICK_KEY = """(keyCode => {
    for (const type of ["keydown", "keyup"]) {
        const event = new KeyboardEvent(type, { bubbles: true, cancelable: true });
        Object.defineProperty(event, "keyCode", { get: () => keyCode });
        Module.canvas.dispatchEvent(event);
    }
})(%d)"""
QUICK_CLICK = """((x, y) => {
    for (const type of ["mousemove", "mousedown", "mouseup"])
        Module.canvas.dispatchEvent(new MouseEvent(type, { bubbles: true, cancelable: true, clientX: x, clientY: y,
                                                           button: 0, buttons: type === "mousedown" ? 1 : 0 }));
})(%r, %r)"""
UP_KEYCODE, ESCAPE_KEYCODE = 38, 27
