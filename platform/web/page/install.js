// ---- Installing and offline play ----
// What a browser fetches besides the game (its icons, its manifest, the offline worker
// and the files it stores), only once the game shows its first frame: nothing takes the
// game's bytes on a slow link.
const pageLinks = [
    ["icon", "icons/favicon.svg", { type: "image/svg+xml", sizes: "any" }],
    ["icon", "icons/favicon-32.png", { type: "image/png", sizes: "32x32" }],
    ["apple-touch-icon", "icons/apple-touch-icon.png", { sizes: "180x180" }],
    ["manifest", "manifest.webmanifest", {}],
];
function linkIconsAndManifest()
{
    document.querySelector("link[rel=icon]").remove();
    for (const [rel, href, more] of pageLinks)
    {
        const link = document.createElement("link");
        Object.assign(link, { rel: rel, href: href });
        for (const [name, value] of Object.entries(more)) link.setAttribute(name, value);
        document.head.appendChild(link);
    }
}
// The worker is the game's own page's: a host's frame (storage there is the host's, and
// browsers partition or refuse it), a private window or a page from disk plays as it
// always has, with nothing said in the console.
function registerOfflineWorker()
{
    const build = document.querySelector("meta[name=zephlit-build]").content;
    let framed = true;
    try { framed = window.top !== window; } catch (error) {}
    if (!build || framed || !window.isSecureContext || !("serviceWorker" in navigator)) return;
    storeWhatThePageHas("zephlit-" + build)
        .then(() => navigator.serviceWorker.register("offline.js?build=" + build)).catch(() => {});
}
// The files the page has loaded go into the worker's store from here: the code's own
// response, the page and its script as the page's HTTP cache holds them (a worker's
// requests do not reach that cache in every browser, WebKit's). The worker stores the rest.
async function storeWhatThePageHas(name)
{
    const store = await caches.open(name);
    const code = await window.zephlitCode;
    if (code.ok) await store.put("index.wasm", code);
    for (const file of ["./", "index.js"])
    {
        const response = await fetch(file, { cache: "force-cache", credentials: "same-origin" });
        if (response.ok) await store.put(file, response);
    }
}
canvas.addEventListener("{{{ zephlitPage.events.framePresented }}}", () => {
    linkIconsAndManifest();
    registerOfflineWorker();
}, { once: true });

