// ---- A lost picture ----
// The browser may take the canvas's WebGL context away (its GPU process restarting, a
// phone reclaiming a background tab's memory) and give a new one back. raylib made its
// textures, shaders and buffers in the old one and cannot make them again in place, so
// once the new context is there the page starts the game again from the splash, and
// says why under the canvas. Without preventDefault the browser gives no context back.
const restartedKey = "zephlit-restarted";
let restartedLine = "";
try
{
    if (sessionStorage.getItem(restartedKey))
        restartedLine = "The browser reset the game's graphics, so the game started again.";
    sessionStorage.removeItem(restartedKey);
}
catch (error) {}
canvas.addEventListener("webglcontextlost", event => event.preventDefault());
canvas.addEventListener("webglcontextrestored", () => {
    try { sessionStorage.setItem(restartedKey, "1"); } catch (error) {}
    running = false;
    // Until the page is replaced the game draws on with the old context's names, which
    // the new one would complain of, call by call: its calls do nothing meanwhile.
    const context = canvas.getContext("webgl");
    for (const name of Object.getOwnPropertyNames(Object.getPrototypeOf(context)))
        if (typeof context[name] === "function" && name !== "isContextLost") context[name] = () => null;
    location.reload();
});
