// ---- Touch: the play control ----
// On a touch device the page shows a control beside the picture while the game plays, which
// the game tells what to say: "Pause" in play, "Quit" on the pause screen. A press of it is an
// ESC for the game, queued with the touches (touch_input.js).
const touchSection = document.getElementById("touch");
const playControl = document.getElementById("play-control");
const turn = document.getElementById("turn");
// Room the control needs beside the picture, in CSS pixels.
const besideWidth = 140;
let playControlState = {{{ zephlitPage.playControl.none }}};

// The play control, and the hint to turn the device, while the game plays on a touch
// device; then the page is laid out anew.
function showTouchControls()
{
    const playing = isTouchDevice && running && playControlState !== {{{ zephlitPage.playControl.none }}};
    touchSection.hidden = !playing;
    playControl.textContent = playControlState === {{{ zephlitPage.playControl.quit }}} ? "Quit" : "Pause";
    turn.hidden = !(playing && window.innerHeight > window.innerWidth);
    fit();
}

// Beside the picture where the window is wider than it (landscape), else under it;
// returns where the help may start.
function placeTouchControls(below)
{
    if (touchSection.hidden) return below;
    const r = canvas.getBoundingClientRect();
    const right = main.clientWidth - r.right;
    if (right >= besideWidth)
    {
        touchSection.style.left = (r.right + right / 2) + "px";
        touchSection.style.top = (r.top + r.height / 2 - touchSection.offsetHeight / 2) + "px";
        return below;
    }
    touchSection.style.left = (main.clientWidth / 2) + "px";
    touchSection.style.top = (below + 10) + "px";
    return below + 10 + touchSection.offsetHeight;
}
// Told by the game, with one of the contract's states: not playing (hidden), playing
// ("Pause"), paused ("Quit").
Module["{{{ zephlitPage.playControl.name }}}"] = state => {
    playControlState = state;
    showTouchControls();
};
// The keys stay the canvas's: a focused control would take Space and Enter as its own.
playControl.addEventListener("click", () => {
    touch["{{{ zephlitPage.touch.escapes }}}"]++;
    canvas.focus();
});
// The control shows only in a state other than none (showTouchControls): in none a window
// turned or resized has nothing of it to lay out.
window.addEventListener("resize", () => { if (playControlState !== {{{ zephlitPage.playControl.none }}}) showTouchControls(); });
document.getElementById("touch-help").hidden = !isTouchDevice;
