// The screenshots' PNG encoder, a worker of the page's own: takes a frame as WebGL reads it back
// (RGBA, rows from the bottom), turns its rows, makes it opaque and has the browser's own encoder
// make the PNG (OffscreenCanvas.convertToBlob), off the page's thread. Each message
// { id, frame, width, height } is answered with { id, png } or { id, failure }.
//
// The build puts this file inside the game's code (web.cmake), as a function of the `self` it
// runs in. The game starts it as a worker; where a browser has no OffscreenCanvas, or its worker
// cannot encode, the page runs it itself, standing for the worker (screenshot_encoder.js), and
// encodes with a canvas's toBlob, the encoding itself still off the page's thread.
//
// The messages' fields are named in quotes: the Closure compiler shortens this code with the
// page's and keeps only those.

const toPng = async (frame, width, height) => {
    const pixels = new Uint8ClampedArray(width * height * 4);
    const stride = width * 4;
    for (let y = 0; y < height; y++)
        pixels.set(frame.subarray((height - 1 - y) * stride, (height - y) * stride), y * stride);
    const words = new Uint32Array(pixels.buffer);
    for (let i = 0; i < words.length; i++)
        words[i] |= 0xff000000;
    const image = new ImageData(pixels, width, height);
    let blob;
    if (typeof OffscreenCanvas !== "undefined" && OffscreenCanvas.prototype.convertToBlob)
    {
        const canvas = new OffscreenCanvas(width, height);
        canvas.getContext("2d").putImageData(image, 0, 0);
        blob = await canvas.convertToBlob({ type: "image/png" });
    }
    else
    {
        const canvas = document.createElement("canvas");
        canvas.width = width;
        canvas.height = height;
        canvas.getContext("2d").putImageData(image, 0, 0);
        blob = await new Promise(resolve => canvas.toBlob(resolve, "image/png"));
    }
    if (!blob) throw new Error("the browser could not encode the picture");
    return new Uint8Array(await blob.arrayBuffer());
};

self.onmessage = async event => {
    const message = event.data;
    const id = message["id"];
    try
    {
        const png = await toPng(message["frame"], message["width"], message["height"]);
        self.postMessage({ "id": id, "png": png }, [png.buffer]);
    }
    catch (error)
    {
        self.postMessage({ "id": id, "failure": String(error && error.message || error) });
    }
};
