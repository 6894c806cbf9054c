// Installed in the page before its own scripts: keeps copies of the frames the walk-through asks
// for, taken as each frame is presented (the game's event for it, which the walk-through names
// in zephlitFramePresented, from the page–game contract), while the canvas still holds that frame.
window.zephlitProbe = (() => {
    const frames = new Map();
    const wanted = new Set();
    let waiting = [];
    let latest = 0;
    const copy = document.createElement("canvas");

    function take(canvas, number)
    {
        copy.width = canvas.width;
        copy.height = canvas.height;
        const context = copy.getContext("2d", { willReadFrequently: true });
        // The game's canvas has an alpha channel that the outline's blending leaves below 1;
        // the page shows it over black, as a desktop window shows it opaque.
        context.fillStyle = "#000";
        context.fillRect(0, 0, copy.width, copy.height);
        context.drawImage(canvas, 0, 0);
        return {
            number: number,
            title: document.title,
            width: canvas.width,
            height: canvas.height,
            image: context.getImageData(0, 0, canvas.width, canvas.height),
        };
    }

    document.addEventListener(window.zephlitFramePresented, event => {
        latest = event.detail;
        if (!wanted.has(latest) && waiting.length === 0) return;
        frames.set(latest, take(event.target, latest));
        wanted.delete(latest);
        const resolve = waiting;
        waiting = [];
        resolve.forEach(done => done(latest));
    }, true);

    function rgb(frame, x, y)
    {
        const i = (y * frame.width + x) * 4;
        return [frame.image.data[i], frame.image.data[i + 1], frame.image.data[i + 2]];
    }

    function same(a, b)
    {
        return a[0] === b[0] && a[1] === b[1] && a[2] === b[2];
    }

    return {
        // Frames to keep when they come, by number.
        want: numbers => numbers.forEach(n => wanted.add(n)),
        // Keeps the next frame; resolves to its number.
        next: () => new Promise(done => waiting.push(done)),
        latest: () => latest,
        has: n => frames.has(n),
        drop: n => frames.delete(n),
        info: n => {
            const f = frames.get(n);
            return { number: f.number, title: f.title, width: f.width, height: f.height };
        },
        pixel: (n, x, y) => rgb(frames.get(n), x, y),
        // The smallest box holding every pixel of colour `colour` inside [left, top, right, bottom].
        find: (n, colour, box) => {
            const f = frames.get(n);
            let found = null;
            for (let y = box[1]; y <= box[3]; y++)
                for (let x = box[0]; x <= box[2]; x++)
                    if (same(rgb(f, x, y), colour))
                    {
                        if (!found) found = { left: x, top: y, right: x, bottom: y };
                        found.left = Math.min(found.left, x);
                        found.right = Math.max(found.right, x);
                        found.top = Math.min(found.top, y);
                        found.bottom = Math.max(found.bottom, y);
                    }
            return found;
        },
        // The pixels of a rectangle, row by row, three numbers each.
        region: (n, x0, y0, w, h) => {
            const f = frames.get(n);
            const out = [];
            for (let y = y0; y < y0 + h; y++)
                for (let x = x0; x < x0 + w; x++) out.push(...rgb(f, x, y));
            return out;
        },
        // Frame n against the page's own screenshot of the canvas's area (a PNG's data URL) with
        // the canvas's top left at one of `origins` in it (a canvas placed between page pixels
        // is shown from the one the browser rounds to): the pixels that differ and the first of
        // them, at the origin that fits best, and the screenshot's pixel at `at` from that
        // origin (outside the canvas, for its focus ring).
        shown: async (n, url, origins, at) => {
            const f = frames.get(n);
            const picture = new Image();
            picture.src = url;
            await picture.decode();
            const page = document.createElement("canvas");
            page.width = picture.width;
            page.height = picture.height;
            const context = page.getContext("2d", { willReadFrequently: true });
            context.drawImage(picture, 0, 0);
            const shot = context.getImageData(0, 0, page.width, page.height).data;
            const seen = (x, y) => {
                const i = (y * page.width + x) * 4;
                return [shot[i], shot[i + 1], shot[i + 2]];
            };
            let best = null;
            for (const [left, top] of origins)
            {
                let differ = 0, first = null;
                for (let y = 0; y < f.height; y++)
                    for (let x = 0; x < f.width; x++)
                    {
                        const a = seen(x + left, y + top), b = rgb(f, x, y);
                        if (a.every((v, k) => Math.abs(v - b[k]) <= 2)) continue;
                        differ++;
                        if (!first) first = { x: x, y: y, shown: a, drawn: b };
                    }
                if (!best || differ < best.differ)
                    best = { differ: differ, first: first, origin: [left, top], size: [page.width, page.height],
                             at: seen(left + at[0], top + at[1]) };
            }
            return best;
        },
    };
})();
