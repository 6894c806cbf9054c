// The page's side of reading frames back (frame_readback.cpp): each frame is copied on the GPU
// as it is drawn, and the copies are read into the game's memory once the frame is shown.
mergeInto(LibraryManager.library, {
    // The copies waiting to be read, the spare textures for the next ones, and the framebuffer
    // they are read through.
    $zephlitKeptFrames: { frames: [], spare: [], framebuffer: null },

    // Copies the canvas as drawn so far into a texture of its own, for zephlitReadKeptFrames to
    // read into the `width` x `height` pixels at `pixels` (RGBA, rows from the bottom).
    zephlitKeepFrame__deps: ["$zephlitKeptFrames", "$GL"],
    zephlitKeepFrame: function (pixels, width, height) {
        const gl = GLctx;
        const kept = zephlitKeptFrames;
        const texture = kept.spare.pop() || gl.createTexture();
        const bound = gl.getParameter(gl.TEXTURE_BINDING_2D);
        gl.bindTexture(gl.TEXTURE_2D, texture);
        gl.copyTexImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 0, 0, width, height, 0);
        gl.bindTexture(gl.TEXTURE_2D, bound);
        kept.frames.push({ texture: texture, pixels: pixels, width: width, height: height });
    },

    // The page's turn for the game's work on frames read: a message's task runs after the page
    // has shown the frame, and before the next one starts.
    $zephlitAfterFrame: { channel: null, asked: false },

    // Has the page call RunWorkOnReadFrames once the frame is shown.
    zephlitAskForWorkAfterFrame__deps: ["$zephlitAfterFrame"],
    zephlitAskForWorkAfterFrame: function () {
        const after = zephlitAfterFrame;
        if (!after.channel)
        {
            after.channel = new MessageChannel();
            after.channel.port1.onmessage = () => {
                after.asked = false;
                _RunWorkOnReadFrames();
            };
        }
        if (after.asked) return;
        after.asked = true;
        after.channel.port2.postMessage(0);
    },

    // Reads every kept copy into its pixels, oldest first.
    zephlitReadKeptFrames__deps: ["$zephlitKeptFrames", "$GL"],
    zephlitReadKeptFrames: function (maxSpare) {
        const kept = zephlitKeptFrames;
        if (kept.frames.length === 0) return;
        const gl = GLctx;
        kept.framebuffer = kept.framebuffer || gl.createFramebuffer();
        const bound = gl.getParameter(gl.FRAMEBUFFER_BINDING);
        gl.bindFramebuffer(gl.FRAMEBUFFER, kept.framebuffer);
        for (const frame of kept.frames)
        {
            gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, frame.texture, 0);
            gl.readPixels(0, 0, frame.width, frame.height, gl.RGBA, gl.UNSIGNED_BYTE,
                          HEAPU8.subarray(frame.pixels, frame.pixels + frame.width * frame.height * 4));
            if (kept.spare.length < maxSpare)
                kept.spare.push(frame.texture);
            else
                gl.deleteTexture(frame.texture);
        }
        kept.frames = [];
        gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, null, 0);
        gl.bindFramebuffer(gl.FRAMEBUFFER, bound);
    },
});
