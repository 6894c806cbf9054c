// ---- Loading: emscripten's settings, and the game's code from the page's head ----
// The settings emscripten's script reads (the build reads only these: -sINCOMING_MODULE_JS_API in
// platform/web/web.cmake); their names are emscripten's.
window.Module = {
    canvas: canvas,
    // raylib logs to standard output; both streams go to the browser's console.
    print: text => console.log(text),
    printErr: text => console.error(text),
    setStatus: text => { if (!fromDisk) status.textContent = text || restartedLine; },
    onRuntimeInitialized: () => canvas.focus(),
    // The code the page's head has begun to fetch: compiled as it arrives where the host
    // sends it as application/wasm, else once it is all here.
    instantiateWasm: (imports, done) => {
        if (!window.zephlitCode) return {};
        window.zephlitCode.then(response => {
            if (!response.ok) throw new Error("index.wasm: " + response.status + " " + response.statusText);
            const whole = () => response.clone().arrayBuffer().then(code => WebAssembly.instantiate(code, imports));
            return WebAssembly.instantiateStreaming
                ? WebAssembly.instantiateStreaming(response.clone(), imports).catch(whole) : whole();
        }).then(result => done(result.instance, result.module), error => {
            console.error("The game's code did not load: " + error);
            Module.onAbort(String(error));
        });
        return {};
    },
    onAbort: what => {
        running = false;
        if (!fromDisk) status.textContent = "The game stopped: " + what;
    },
};
