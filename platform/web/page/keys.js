// ---- Keys: what the game's keys must not do on the page ----
// The ESC that leaves fullscreen is the browser's. Chromium keeps it from the page; a
// browser that passed it on would have the game pause or end as well, so the game does
// not see an ESC (nor its release) that comes while fullscreen.
let swallowEscapeUp = false;

// Ahead of the game's own key handlers (registered later, by the script). Keys the game
// uses would otherwise also scroll the page or open the browser's tools.
const gameKeys = new Set(["ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight", "Escape", "F12", " "]);
window.addEventListener("keydown", event => {
    if (!running) return;
    // Tab moves the page's focus, as on any page: emscripten's GLFW would keep it for the
    // game, and the keyboard could not leave the canvas.
    if (event.key === "Tab")
    {
        event.stopImmediatePropagation();
        return;
    }
    if (event.key === "Escape" && fullscreenElement())
    {
        swallowEscapeUp = true;
        event.stopImmediatePropagation();
        return;
    }
    if ((event.key === "f" || event.key === "F") && !event.ctrlKey && !event.altKey && !event.metaKey)
    {
        toggleFullscreen();
        return;
    }
    if (gameKeys.has(event.key)) event.preventDefault();
}, true);
window.addEventListener("keyup", event => {
    if (event.key === "Escape" && swallowEscapeUp)
    {
        swallowEscapeUp = false;
        event.stopImmediatePropagation();
    }
}, true);
