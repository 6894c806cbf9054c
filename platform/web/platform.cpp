// The browser: the game's loop runs as one long call, so each presented frame hands control back
// to the page (built with ASYNCIFY); captures live in emscripten's in-memory file system and reach
// the player as downloads; there are no threads.

#include "../../platform.h"

#include <emscripten.h>
#include <raylib.h>

#include <cmath>

// The page's side of each call below is JavaScript, kept out of clang-format's reach.

// The game is made for 60 frames per second: its gravity and jumps are counted in frames.
static const double gameFrameRate = 60.0;

// Waits for the browser to show the frame just drawn, and for the next frame to be due.
//
// NOTE: raylib 6.0 ends each frame by waiting out the rest of the frame time in nanosleep, which
// this emscripten (3.1.6) turns into a busy loop on the page's only thread: a full core spent
// waiting, and nothing shown or delivered meanwhile. The game's target frame rate is therefore
// switched off below, and the wait is done here instead, as a wait for the browser's animation
// frames, which costs nothing while it waits and stops altogether while the tab is hidden.
//
// Displays faster than 60 Hz call back more often than the game runs: frames are let through on a
// 60-per-second schedule (a frame may come a little early, up to `earlyMs`, as animation frames
// jitter), so the bird falls at the same speed on every display. A frame more than a frame late
// (a hidden tab, a slow machine) starts the schedule afresh rather than hurrying to catch up.
//
// The end of the game is seen here too. Once this wait is over, the game's next frame runs to
// its end within the same turn of the browser's event loop, up to the next wait. A turn that
// ends with no new wait means main has returned (or exit was called): the page is told with a
// "gameended" event on the canvas. emscripten 3.1.6 itself reports nothing when a main that has
// waited like this returns.
// clang-format off
EM_ASYNC_JS(void, WaitForNextFrame, (double frameMs), {
    const earlyMs = 3;
    const wait = Module.zephlitWaits = (Module.zephlitWaits || 0) + 1;
    await new Promise(resolve => {
        const onAnimationFrame = now => {
            // Firefox still calls hidden pages back about once a second; the game waits for the
            // page to be shown again instead, as it does in other browsers.
            if (document.hidden)
            {
                document.addEventListener("visibilitychange", () => requestAnimationFrame(onAnimationFrame), { once: true });
                return;
            }
            const due = Module.zephlitFrameDue;
            if (due !== undefined && now < due - earlyMs)
            {
                requestAnimationFrame(onAnimationFrame);
                return;
            }
            Module.zephlitFrameDue = (due === undefined || now > due + frameMs) ? now + frameMs : due + frameMs;
            resolve();
            setTimeout(() => {
                if (Module.zephlitWaits === wait) Module.canvas.dispatchEvent(new CustomEvent("gameended"));
            }, 0);
        };
        requestAnimationFrame(onAnimationFrame);
    });
});
// clang-format on

// Counts the presented frames and tells the page of each, while the canvas still holds it (the
// tests and the benchmark watch the game frame by frame through this event).
// clang-format off
EM_JS(void, CountPresentedFrame, (), {
    Module.framesPresented = (Module.framesPresented || 0) + 1;
    Module.canvas.dispatchEvent(new CustomEvent("framepresented", { detail: Module.framesPresented }));
});
// clang-format on

// Offers the finished file at `path` to the player as a download under its own name.
// clang-format off
EM_JS(void, OfferDownload, (const char *path), {
    const name = UTF8ToString(path);
    const data = FS.readFile(name);
    const baseName = name.split("/").pop();
    const type = baseName.endsWith(".gif") ? "image/gif" : "image/png";
    const url = URL.createObjectURL(new Blob([data], { type: type }));
    const link = document.createElement("a");
    link.href = url;
    link.download = baseName;
    document.body.appendChild(link);
    link.click();
    link.remove();
    // The download has its own copy once it starts.
    setTimeout(() => URL.revokeObjectURL(url), 60000);
    if (Module.onCaptureSaved) Module.onCaptureSaved(baseName);
});
// clang-format on

// NOTE: where the page shows the canvas scaled down (a small frame, fullscreen), emscripten scales
// the pointer from page to canvas pixels and hands the game fractions of a pixel. A desktop
// window reports whole pixels, and a button counts its right and bottom edge pixels only at the
// whole position: the pointer is put back on the pixel it is over, as the desktop reports it.
static void KeepPointerOnWholePixels()
{
    const Vector2 pointer = GetMousePosition();
    const Vector2 pixel = { floorf(pointer.x), floorf(pointer.y) };
    if (pixel.x != pointer.x || pixel.y != pointer.y) SetMousePosition((int)pixel.x, (int)pixel.y);
}

std::string CaptureFolder()
{
    // The working directory of emscripten's in-memory file system; the files stay there for the
    // page's lifetime, so numbering carries on from the last capture.
    return ".";
}

void CaptureSaved(const std::string &path)
{
    OfferDownload(path.c_str());
}

void FramePresented()
{
    static bool pacedHere = false;
    if (!pacedHere)
    {
        // Once: the first frame has already waited in raylib, every later one waits here.
        SetTargetFPS(0);
        pacedHere = true;
    }
    CountPresentedFrame();
    WaitForNextFrame(1000.0 / gameFrameRate);
    KeepPointerOnWholePixels();
}

bool EncoderHasThread()
{
    // Built without pthreads: a worker would need SharedArrayBuffer and cross-origin isolation
    // headers that a plain static host does not send.
    return false;
}

bool FramesReadAsBgra()
{
    // WebGL reads pixels back as RGBA only.
    return false;
}
