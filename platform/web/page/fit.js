// ---- The canvas fitted to the window ----
// The help shows right under the canvas where it fits in the spare height that centring
// leaves there: never over the canvas, never making the page scroll. In
// fullscreen the canvas fills the screen with its aspect kept, whichever scene's size.
function fit()
{
    if (fullscreenElement() === main)
    {
        const scale = Math.min(main.clientWidth / canvas.width, main.clientHeight / canvas.height);
        main.style.setProperty("--fill-width", canvas.width * scale + "px");
        main.style.setProperty("--fill-height", canvas.height * scale + "px");
    }
    else
    {
        // As large as the window or the host's frame allows: each game pixel a square of
        // the most whole device pixels that fit (a 1920x1080 page shows the menu at 2, a
        // HiDPI screen at its ratio or more), so that game pixels stay square and sharp.
        // Where not even one device pixel a game pixel fits, the canvas is scaled down
        // to fit with its aspect kept. Set on the page, not the canvas: emscripten
        // clears the canvas's own width and height whenever the game resizes it.
        const ratio = window.devicePixelRatio || 1;
        const fits = Math.min(main.clientWidth / canvas.width, main.clientHeight / canvas.height);
        const whole = Math.floor(fits * ratio + 1e-6);
        const scale = whole >= 1 ? whole / ratio : fits;
        main.style.setProperty("--shown-width", canvas.width * scale + "px");
        main.style.setProperty("--shown-height", canvas.height * scale + "px");
    }
    let below = (canvas.hidden ? ended : canvas).getBoundingClientRect().bottom;
    // The play control, where touch shows it (below), takes its room first.
    below = placeTouchControls(below);
    help.style.top = below + "px";
    help.classList.toggle("no-room", below + help.offsetHeight > main.clientHeight);
}
window.addEventListener("resize", fit);
// A window moved to a screen of another pixel ratio sees no resize: its ratio is watched.
function watchRatio()
{
    matchMedia("(resolution: " + window.devicePixelRatio + "dppx)").addEventListener("change", () => {
        fit();
        watchRatio();
    }, { once: true });
}
watchRatio();
new ResizeObserver(fit).observe(canvas);
// A scene of another size changes the canvas's own size, which in fullscreen leaves its
// shown size as it was.
new MutationObserver(fit).observe(canvas, { attributes: true, attributeFilter: ["width", "height"] });
