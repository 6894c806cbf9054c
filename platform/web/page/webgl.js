// ---- WebGL shaped for the game ----
// The game's 2D drawing needs no WebGL extension: its context offers none, so that raylib
// counts on none (the build turns none on, which saves start-up 20 to 30 ms).
// NOTE: without extensions raylib 6.0 asks for the anisotropic filter's limit all the same,
// and binds its vertex normals, which its shader does not have, at location -1 with every
// batch it draws: WebGL reports each call (WebKit as an error, in the hundreds). Those
// calls change nothing in the picture and are answered here without reaching WebGL.
const getContext = canvas.getContext;
canvas.getContext = function (type, attributes) {
    const context = getContext.call(this, type, attributes);
    if (!context || type !== "webgl" || context.zephlitShaped) return context;
    context.zephlitShaped = true;
    context.getSupportedExtensions = () => [];
    const maxAnisotropy = 0x84ff;
    const getParameter = context.getParameter;
    context.getParameter = function (name) {
        return name === maxAnisotropy ? 0 : getParameter.call(this, name);
    };
    for (const name of ["vertexAttribPointer", "enableVertexAttribArray"])
    {
        const call = context[name];
        context[name] = function (index, ...rest) {
            if (index >= 0) call.call(this, index, ...rest);
        };
    }
    return context;
};
