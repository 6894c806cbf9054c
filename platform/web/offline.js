// The page's offline worker: after one visit the game plays with the network off.
//
// The page registers it as offline.js?build=NAME, NAME its build's name (a hash of the page's
// files, scripts/web_build_name.py): a new release is a new worker, which stores the new files
// under its own name and drops the copies of every other build. Only the game's own files are
// stored; requests to other origins are left to the browser.
//
// Each request goes to the network first, so that a player online always gets the newest
// release, and falls back to the stored copy when the network fails. The page stores the files
// it has loaded itself, and the worker the others, from the browser's HTTP cache where it holds
// them: the first visit downloads each file once.
"use strict";

const BUILD = new URL(self.location.href).searchParams.get("build") || "unnamed";
const PREFIX = "zephlit-";
const STORE = PREFIX + BUILD;
// The page, relative to the worker: "./" is index.html as the host serves the folder.
const FILES = ["./", "index.js", "index.wasm", "manifest.webmanifest", "icons/favicon.svg", "icons/favicon-32.png",
               "icons/apple-touch-icon.png", "icons/icon-192.png", "icons/icon-512.png",
               "icons/icon-maskable-512.png"];

async function storeFiles()
{
    const store = await caches.open(STORE);
    await Promise.all(FILES.map(async name => {
        // The page stores those it has itself (shell.html).
        if (await store.match(name)) return;
        // Whatever the browser already has, fresh or not: the body the page was just sent.
        const response = await fetch(new Request(name, { cache: "force-cache", credentials: "same-origin" }));
        if (!response.ok) throw new Error(name + ": " + response.status);
        await store.put(name, response);
    }));
}

async function dropOtherBuilds()
{
    const names = await caches.keys();
    await Promise.all(names.filter(name => name.startsWith(PREFIX) && name !== STORE).map(name => caches.delete(name)));
}

self.addEventListener("install", event => {
    event.waitUntil(storeFiles().then(() => self.skipWaiting()));
});

self.addEventListener("activate", event => {
    event.waitUntil(dropOtherBuilds().then(() => self.clients.claim()));
});

async function stored(request)
{
    const store = await caches.open(STORE);
    const found = await store.match(request, { ignoreSearch: true });
    if (found) return found;
    // The page by any of its addresses (index.html, ?query, a start_url).
    if (request.mode === "navigate") return store.match("./");
    return undefined;
}

self.addEventListener("fetch", event => {
    const request = event.request;
    if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
    event.respondWith(fetch(request).catch(async failure => {
        const copy = await stored(request);
        if (copy) return copy;
        throw failure;
    }));
});
