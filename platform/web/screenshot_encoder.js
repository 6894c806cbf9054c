// The page's side of the browser's screenshot encoder (screenshot_encoder.cpp): a queue of
// frames to encode as PNGs, written into their part files in the order they were queued.
mergeInto(LibraryManager.library, {
    // Screenshots queued and not finished yet; those finished, oldest first, each { path, failure }
    // (failure empty when saved); the end of the last one queued, once there is one; the encoder,
    // once started.
    $zephlitShots: { waiting: 0, done: [], chain: null, encode: null },

    // Starts the PNG encoder (png_worker.js) and returns its call: frame, width, height to the
    // promise of the PNG's bytes. The encoder runs as a worker where the browser has
    // OffscreenCanvas; otherwise, and once the worker cannot encode, on the page, each frame in
    // a task of its own.
    $zephlitStartPngEncoder__deps: ["$zephlitPngWorker"],
    $zephlitStartPngEncoder: function () {
        // The frames sent and not answered yet, by id.
        const waiting = new Map();
        let nextId = 0;
        const answer = message => {
            const w = waiting.get(message["id"]);
            waiting.delete(message["id"]);
            if (message["png"])
                w.resolve(message["png"]);
            else
                w.reject(new Error(message["failure"]));
        };
        // The page standing for the worker: it runs the worker's code with itself as the scope.
        const scope = { postMessage: answer };
        zephlitPngWorker(scope);
        const onPage = { postMessage: message => setTimeout(() => scope.onmessage({ data: message }), 0) };
        let encoder = onPage;
        try
        {
            if (typeof Worker !== "undefined" && typeof OffscreenCanvas !== "undefined")
            {
                const source = new Blob(["(" + zephlitPngWorker + ")(self)"], { type: "text/javascript" });
                const worker = new Worker(URL.createObjectURL(source));
                worker.onmessage = event => {
                    // This browser's workers cannot encode: the page does from now on.
                    if (!event.data["png"]) encoder = onPage;
                    answer(event.data);
                };
                worker.onerror = event => {
                    event.preventDefault();
                    encoder = onPage;
                    waiting.forEach((w, id) => {
                        if (!w.byWorker) return;
                        waiting.delete(id);
                        w.reject(new Error("the encoder's worker failed: " + event.message));
                    });
                };
                encoder = worker;
            }
        }
        catch (error)
        {
            encoder = onPage;
        }
        return (frame, width, height) => new Promise((resolve, reject) => {
            const id = nextId++;
            waiting.set(id, { resolve: resolve, reject: reject, byWorker: encoder !== onPage });
            const message = { "id": id, "frame": frame, "width": width, "height": height };
            encoder.postMessage(message, [frame.buffer]);
        });
    },

    // Takes a copy of the frame's pixels (RGBA, rows from the bottom, as WebGL reads them) and
    // queues its encoding as a PNG into the part file `partPath`, reported as the screenshot at
    // `path`; the files are written, and reported, in the order they were queued.
    zephlitQueuePngEncode__deps: ["$zephlitShots", "$zephlitStartPngEncoder", "$FS"],
    zephlitQueuePngEncode: function (path, partPath, pixels, width, height) {
        const name = UTF8ToString(path);
        const part = UTF8ToString(partPath);
        const frame = HEAPU8.slice(pixels, pixels + width * height * 4);
        const shots = zephlitShots;
        shots.waiting++;
        shots.encode = shots.encode || zephlitStartPngEncoder();
        const png = shots.encode(frame, width, height);
        // Failures are taken up in the queue's order below, not as they happen.
        png.catch(() => {});
        shots.chain = (shots.chain || Promise.resolve()).then(() => png).then(bytes => {
            FS.writeFile(part, bytes);
            return "";
        }).catch(error => {
            try { FS.unlink(part); } catch (e) {}
            return String(error && error.message || error) || "the picture could not be encoded";
        }).then(failure => {
            shots.waiting--;
            shots.done.push({ path: name, failure: failure });
        });
    },

    zephlitScreenshotsWaiting__deps: ["$zephlitShots"],
    zephlitScreenshotsWaiting: function () {
        return zephlitShots.waiting;
    },

    // Takes the oldest finished screenshot's path and failure (empty when saved); 0 when none.
    zephlitTakeEncodedScreenshot__deps: ["$zephlitShots"],
    zephlitTakeEncodedScreenshot: function (path, pathSize, failure, failureSize) {
        const shot = zephlitShots.done.shift();
        if (!shot) return 0;
        stringToUTF8(shot.path, path, pathSize);
        stringToUTF8(shot.failure, failure, failureSize);
        return 1;
    },

    // Lets the browser run until every screenshot queued is encoded. The game's code is suspended
    // meanwhile (an asynchronous import: ASYNCIFY_IMPORTS, web.cmake).
    zephlitWaitForScreenshots__deps: ["$zephlitShots", "$Asyncify"],
    zephlitWaitForScreenshots: function () {
        return Asyncify.handleAsync(() => zephlitShots.chain || Promise.resolve());
    },
});
