// ---- Touch: the canvas's touches ----
// The canvas's touches are the game's alone: they reach neither emscripten's GLFW nor
// raylib (which would round them to whole CSS pixels and leave the pointer where the last
// finger was), and the browser makes no mouse events, scrolling or zoom of them. The game
// takes them from here, one position a frame (platform/web/touch.cpp), in canvas pixels
// with their fractions, as emscripten maps the mouse. The names on Module are the
// page–game contract's (platform/web/page_contract.json). The play control is
// play_control.js's.
const isTouchDevice = navigator.maxTouchPoints > 0 || "ontouchstart" in window;
const touch = { "{{{ zephlitPage.touch.taps }}}": [], "{{{ zephlitPage.touch.fingers }}}": 0, "{{{ zephlitPage.touch.x }}}": 0, "{{{ zephlitPage.touch.y }}}": 0, "{{{ zephlitPage.touch.escapes }}}": 0 };
Module["{{{ zephlitPage.touch.name }}}"] = touch;

function canvasPoint(t)
{
    const r = canvas.getBoundingClientRect();
    return [(t.clientX - r.left) * canvas.width / r.width, (t.clientY - r.top) * canvas.height / r.height];
}

function onCanvasTouch(event)
{
    if (event.target !== canvas) return;
    event.preventDefault();
    event.stopImmediatePropagation();
    if (!running) return;
    if (event.type === "touchstart")
        for (const t of event.changedTouches) touch["{{{ zephlitPage.touch.taps }}}"].push(canvasPoint(t));
    touch["{{{ zephlitPage.touch.fingers }}}"] = event.touches.length;
    const latest = event.touches[event.touches.length - 1];
    if (latest) [touch["{{{ zephlitPage.touch.x }}}"], touch["{{{ zephlitPage.touch.y }}}"]] = canvasPoint(latest);
}
// Ahead of every handler on the canvas: the window's capturing listeners come first.
for (const type of ["touchstart", "touchmove", "touchend", "touchcancel"])
    window.addEventListener(type, onCanvasTouch, { capture: true, passive: false });
