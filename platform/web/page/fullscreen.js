// ---- Fullscreen: the page's own, by the button or F (keys.js) ----
// NOTE: emscripten's GLFW takes any fullscreen page for its own and then makes the game's
// window the screen's size at the next scene change. The page's fullscreen only shows the
// canvas larger, so GLFW is told there is none; the page itself asks fullscreenElement.
for (const name of ["fullscreen", "fullScreen", "mozFullScreen", "webkitIsFullScreen"])
    Object.defineProperty(document, name, { get: () => false });

// Fullscreen through the standard calls or WebKit's prefixed ones (Safari before 16.4 has
// only those). Where neither can work (an iPhone has no element fullscreen, a host's frame
// without allow="fullscreen" has it turned off) the button is not shown and F does
// nothing: a request there would fail, the console saying so. The installed app, already
// fullscreen or in a window of its own, shows no button either.
const requestCall = main.requestFullscreen || main.webkitRequestFullscreen;
const exitCall = document.exitFullscreen || document.webkitExitFullscreen;
const installed = matchMedia("(display-mode: fullscreen), (display-mode: standalone)");
function fullscreenElement()
{
    return document.fullscreenElement || document.webkitFullscreenElement || null;
}
function canFullscreen()
{
    const enabled = "fullscreenEnabled" in document ? document.fullscreenEnabled
        : "webkitFullscreenEnabled" in document ? document.webkitFullscreenEnabled : true;
    return Boolean(requestCall && exitCall && enabled) && !installed.matches;
}
function showFullscreenButton()
{
    const can = canFullscreen();
    fullscreen.hidden = !can;
    document.getElementById("fullscreen-help").hidden = !can;
    fit();
}
installed.addEventListener("change", showFullscreenButton);

function toggleFullscreen()
{
    // Each call answers with a promise, or nothing (the prefixed ones): a refusal is the
    // browser's to show, with nothing more for the page to do.
    const refused = () => {};
    let asked;
    if (fullscreenElement()) asked = exitCall.call(document);
    else if (canFullscreen()) asked = requestCall.call(main);
    if (asked && asked.catch) asked.catch(refused);
}
// The keys stay the canvas's: a focused button would take Space and Enter as its own.
fullscreen.addEventListener("click", () => {
    toggleFullscreen();
    canvas.focus();
});
for (const type of ["fullscreenchange", "webkitfullscreenchange"])
    document.addEventListener(type, () => {
        main.classList.toggle("full", fullscreenElement() === main);
        fit();
        canvas.focus();
    });
