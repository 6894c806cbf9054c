// The browser: the game's loop runs as one long call, so each presented frame hands control back
// to the page (built with ASYNCIFY); captures live in emscripten's in-memory file system and reach
// the player as downloads; there are no threads.

#include "platform/platform.h"

#include "capture/capture_files.h"
#include "config.h"
#include "edge/given_input.h"

#include <emscripten.h>
#include <raylib.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

// The page's side of each call below is JavaScript, kept out of clang-format's reach.

// The game is made for 60 frames per second: its gravity and jumps are counted in frames.
static const double gameFrameRate = 60.0;
// Frames the schedule may fall behind and still catch up on; a longer gap starts it afresh.
static const int catchUpFrames = 4;

// Waits for the browser to show the frame just drawn, and for the next frame to be due.
//
// NOTE: raylib 6.0 ends each frame by waiting out the rest of the frame time in nanosleep, which
// this emscripten (3.1.6) turns into a busy loop on the page's only thread: a full core spent
// waiting, and nothing shown or delivered meanwhile. The game's target frame rate is therefore
// switched off below, and the wait is done here instead, as a wait for the browser's animation
// frames, which costs nothing while it waits and stops altogether while the tab is hidden.
//
// The game's frames are due on a 60-per-second schedule, whatever the browser's animation frame
// rate. Displays faster than 60 Hz call back more often than the game runs: frames are let
// through when due (a frame may come a little early, up to `earlyMs`, as animation frames
// jitter), so the bird falls at the same speed on every display. Where animation frames come
// less often (a 30 Hz low-power mode, a slow GPU, a frame from another site before the player has
// touched it) the game runs every frame that is due by the animation frame's time, one after the
// other in the same turn (FrameDueInThisTurn), and the browser shows the last. A frame more
// than a few frames late (a hidden tab, a stall) starts the schedule afresh rather than hurrying
// to catch up.
//
// The end of the game is seen here too. Once this wait is over, the game's next frames run to
// their end within the same turn of the browser's event loop, up to the next wait. A turn that
// ends with no new wait means main has returned (or exit was called): the page is told with a
// "gameended" event on the canvas. emscripten 3.1.6 itself reports nothing when a main that has
// waited like this returns.
// clang-format off
EM_ASYNC_JS(void, WaitForNextFrame, (double frameMs, int lateFrames), {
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
            const afresh = due === undefined || now > due + lateFrames * frameMs;
            // The tests tell a stall the schedule started afresh after from a game slowed down.
            if (afresh && due !== undefined) Module["scheduleRestarts"] = (Module["scheduleRestarts"] || 0) + 1;
            Module.zephlitFrameDue = afresh ? now + frameMs : due + frameMs;
            Module.zephlitTurnTime = now;
            Module["framesShown"] = (Module["framesShown"] || 0) + 1;
            resolve();
            setTimeout(() => {
                if (Module.zephlitWaits === wait) Module["canvas"].dispatchEvent(new CustomEvent("gameended"));
            }, 0);
        };
        requestAnimationFrame(onAnimationFrame);
    });
});
// clang-format on

// Whether another game frame is due by the time of the animation frame this turn runs for: it
// then runs at once, without waiting, and only the turn's last frame is shown.
// clang-format off
EM_JS(int, FrameDueInThisTurn, (double frameMs), {
    const earlyMs = 3;
    const due = Module.zephlitFrameDue;
    if (due === undefined || Module.zephlitTurnTime === undefined || due > Module.zephlitTurnTime + earlyMs) return 0;
    Module.zephlitFrameDue = due + frameMs;
    return 1;
});
// clang-format on

// Counts the presented frames and tells the page of each, while the canvas still holds it (the
// tests and the benchmark watch the game frame by frame through this event): every game frame,
// also one the browser draws over before it shows the turn's last ("framesShown" counts the
// animation frames the game was shown in).
// clang-format off
EM_JS(void, CountPresentedFrame, (), {
    Module["framesPresented"] = (Module["framesPresented"] || 0) + 1;
    Module["canvas"].dispatchEvent(new CustomEvent("framepresented", { detail: Module["framesPresented"] }));
});
// clang-format on

// Offers the finished file at `path` to the player as a download under its own name, once the
// frame is shown: starting a download takes the page a few milliseconds.
// clang-format off
EM_JS(void, OfferDownload, (const char *path), {
    const name = UTF8ToString(path);
    setTimeout(() => {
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
        if (Module["onCaptureSaved"]) Module["onCaptureSaved"](baseName);
    }, 0);
});
// clang-format on

// Copies of frames on the GPU kept for reading back, beyond which the copies made for frames
// already read are let go: the captures' frames are normally read within a frame.
static const int maxSpareFrameCopies = 2;

// NOTE: WebGL's readPixels of the canvas stops the page until the GPU has drawn the frame and the
// pixels have crossed over to the page: about 7 ms for 1200x900 in Chromium, most of a frame's
// slack, and the frame after it comes late. A copy into a texture on the GPU costs the page
// nothing; the copy is read once the frame is shown, in the time before the next one.
//
// Copies the canvas as drawn so far into a texture of its own, for ReadKeptFrames to read into
// the `width` x `height` pixels at `pixels` (RGBA, rows from the bottom).
// clang-format off
EM_JS(void, KeepFrame, (unsigned char *pixels, int width, int height), {
    const gl = GLctx;
    const kept = Module.zephlitKeptFrames = Module.zephlitKeptFrames || { frames: [], spare: [], framebuffer: null };
    const texture = kept.spare.pop() || gl.createTexture();
    const bound = gl.getParameter(gl.TEXTURE_BINDING_2D);
    gl.bindTexture(gl.TEXTURE_2D, texture);
    gl.copyTexImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 0, 0, width, height, 0);
    gl.bindTexture(gl.TEXTURE_2D, bound);
    kept.frames.push({ texture: texture, pixels: pixels, width: width, height: height });
});
// clang-format on

// Has the page call RunWorkOnReadFrames once the frame is shown: a message's task runs after the
// page has shown the frame, and before the next one starts.
// clang-format off
EM_JS(void, AskForWorkAfterFrame, (), {
    let after = Module.zephlitAfterFrame;
    if (!after)
    {
        after = Module.zephlitAfterFrame = { channel: new MessageChannel(), asked: false };
        after.channel.port1.onmessage = () => {
            after.asked = false;
            _RunWorkOnReadFrames();
        };
    }
    if (after.asked) return;
    after.asked = true;
    after.channel.port2.postMessage(0);
});
// clang-format on

// Reads every kept copy into its pixels, oldest first.
// clang-format off
EM_JS(void, ReadKeptFrames, (int maxSpare), {
    const kept = Module.zephlitKeptFrames;
    if (!kept || kept.frames.length === 0) return;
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
});
// clang-format on

// Takes a copy of the frame's pixels (RGBA, rows from the bottom, as WebGL reads them) and
// queues its encoding as a PNG into the part file `partPath`, reported as the screenshot at
// `path`; the files are written, and reported, in the order they were queued. The rows are turned and made
// opaque and the PNG made by the browser's encoder (OffscreenCanvas.convertToBlob) in a worker of the page's
// own, off the page's thread; a browser without OffscreenCanvas, or whose worker fails, does it on the page
// between frames (a canvas's toBlob), the encoding itself still off the page's thread.
// clang-format off
EM_JS(void, QueuePngEncode, (const char *path, const char *partPath, const unsigned char *pixels, int width, int height), {
    const name = UTF8ToString(path);
    const part = UTF8ToString(partPath);
    const frame = HEAPU8.slice(pixels, pixels + width * height * 4);
    Module.zephlitShotsWaiting = (Module.zephlitShotsWaiting || 0) + 1;
    Module.zephlitShotsDone = Module.zephlitShotsDone || [];
    if (!Module.zephlitPng)
    {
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
        const onPage = (frame, width, height) =>
            new Promise(resolve => setTimeout(resolve, 0)).then(() => toPng(frame, width, height));
        let worker = null;
        const waiting = new Map();
        let nextId = 0;
        const giveUp = why => {
            worker = null;
            for (const w of waiting.values()) w.reject(new Error(why));
            waiting.clear();
        };
        try
        {
            if (typeof Worker !== "undefined" && typeof OffscreenCanvas !== "undefined")
            {
                const source = "const toPng = " + toPng.toString() + ";\n" +
                    "self.onmessage = async event => {\n" +
                    "    const { id, frame, width, height } = event.data;\n" +
                    "    try {\n" +
                    "        const png = await toPng(frame, width, height);\n" +
                    "        self.postMessage({ id, png }, [png.buffer]);\n" +
                    "    } catch (error) {\n" +
                    "        self.postMessage({ id, failure: String(error && error.message || error) });\n" +
                    "    }\n" +
                    "};\n";
                worker = new Worker(URL.createObjectURL(new Blob([source], { type: "text/javascript" })));
                // The messages' fields are named in quotes on this side: the worker's own code is a
                // text, which the compiler that shortens the page's names leaves as it is.
                worker.onmessage = event => {
                    const message = event.data;
                    const w = waiting.get(message["id"]);
                    waiting.delete(message["id"]);
                    if (message["png"])
                    {
                        w.resolve(message["png"]);
                        return;
                    }
                    // This browser's workers cannot encode: the page does from now on.
                    worker = null;
                    w.reject(new Error(message["failure"]));
                };
                worker.onerror = event => {
                    event.preventDefault();
                    giveUp("the encoder's worker failed: " + event.message);
                };
            }
        }
        catch (error)
        {
            worker = null;
        }
        Module.zephlitPng = (frame, width, height) => {
            if (!worker) return onPage(frame, width, height);
            return new Promise((resolve, reject) => {
                const id = nextId++;
                waiting.set(id, { resolve: resolve, reject: reject });
                worker.postMessage({ "id": id, "frame": frame, "width": width, "height": height }, [frame.buffer]);
            });
        };
    }
    const png = Module.zephlitPng(frame, width, height);
    // Failures are taken up in the queue's order below, not as they happen.
    png.catch(() => {});
    const after = Module.zephlitShotChain || Promise.resolve();
    Module.zephlitShotChain = after.then(() => png).then(bytes => {
        FS.writeFile(part, bytes);
        return "";
    }).catch(error => {
        try { FS.unlink(part); } catch (e) {}
        return String(error && error.message || error) || "the picture could not be encoded";
    }).then(failure => {
        Module.zephlitShotsWaiting--;
        Module.zephlitShotsDone.push({ path: name, failure: failure });
    });
});
// clang-format on

// clang-format off
EM_JS(int, ScreenshotsWaiting, (), {
    return Module.zephlitShotsWaiting || 0;
});
// clang-format on

// Takes the oldest finished screenshot's path and failure (empty when saved); 0 when none.
// clang-format off
EM_JS(int, TakeEncodedScreenshot, (char *path, int pathSize, char *failure, int failureSize), {
    const done = Module.zephlitShotsDone;
    if (!done || done.length === 0) return 0;
    const shot = done.shift();
    stringToUTF8(shot.path, path, pathSize);
    stringToUTF8(shot.failure, failure, failureSize);
    return 1;
});
// clang-format on

// Lets the browser run until every screenshot queued is encoded.
// clang-format off
EM_ASYNC_JS(void, WaitForScreenshots, (), {
    await (Module.zephlitShotChain || Promise.resolve());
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

// ---- Touch ---------------------------------------------------------------------------------
// The page (shell.html) keeps the canvas's touches away from raylib and emscripten's GLFW, which
// round them to whole CSS pixels, leave the pointer (and a button's outline) where the last
// finger was, and make a second finger the right mouse button. It queues them instead, in canvas
// pixels with their fractions, and the game takes one position per frame from here.
//
// A tap is a left click at the finger and the Up key at once, each held across one frame: the
// menu and the score board read the click, play and the pause screen read Up, and no screen
// needs to know where either came from. While a finger rests the pointer follows it; once the
// last one is lifted the pointer leaves the canvas, so no outline stays behind.
//
// The page's "Pause" control (touch devices only, outside the game's picture) gives ESC; on the
// pause screen it reads "Quit". The page learns which from here: play is running, paused or
// neither, followed from the keys the next frame's Update is about to see, by the same rule
// the play scene keeps.

// Takes the oldest tap not taken yet (1, its position in `tap`), and where the latest finger
// still down is (`fingers` of them, at `finger`); the presses of the page's control since the
// last call go to `escapes`. Returns 0 when no tap waits.
// clang-format off
EM_JS(int, TakeTouch, (float *tap, float *finger, int *fingers, int *escapes), {
    const touch = Module['zephlitTouch'];
    if (!touch) return 0;
    HEAP32[fingers >> 2] = touch['fingers'];
    HEAPF32[finger >> 2] = touch['x'];
    HEAPF32[(finger >> 2) + 1] = touch['y'];
    HEAP32[escapes >> 2] = touch['escapes'];
    touch['escapes'] = 0;
    const next = touch['taps'].shift();
    if (!next) return 0;
    HEAPF32[tap >> 2] = next[0];
    HEAPF32[(tap >> 2) + 1] = next[1];
    return 1;
});
// clang-format on

// Tells the page what its play control should say: 0 none (not playing), 1 "Pause", 2 "Quit".
// clang-format off
EM_JS(void, ShowPlayControl, (int state), {
    const show = Module['zephlitShowPlayControl'];
    if (show) show(state);
});
// clang-format on

enum class PlayControl : int
{
    none = 0,
    pause = 1,
    quit = 2,
};

static const float offCanvas = -1.0f;

// The pointer was last put by a finger, so it leaves when the fingers do.
static bool pointerByFinger = false;

static void PlayTouchAsKeysAndPointer()
{
    float tap[2], finger[2];
    int fingers = 0, escapes = 0;
    if (TakeTouch(tap, finger, &fingers, &escapes))
    {
        GivePointer(tap[0], tap[1]);
        GiveClick();
        GiveKeyPress(KEY_UP);
        pointerByFinger = true;
    }
    else if (fingers > 0)
    {
        GivePointer(finger[0], finger[1]);
        pointerByFinger = true;
    }
    else if (pointerByFinger)
    {
        GivePointer(offCanvas, offCanvas);
        pointerByFinger = false;
    }
    if (escapes > 0) GiveKeyPress(KEY_ESCAPE);
}

// Follows play and its pause screen from the keys the next Update sees: Up resumes before ESC
// ends, as in the play scene.
static void FollowPlayForTheControl()
{
    static PlayControl shown = PlayControl::none;
    static PlayControl state = PlayControl::none;
    SceneManager *manager = SceneManager::GetInstance();
    if (manager->scene != Scene::game || manager->gameExit)
        state = PlayControl::none;
    else if (manager->lastSce != Scene::game || state == PlayControl::none)
        state = PlayControl::pause; // entering play, which starts running
    if (state == PlayControl::pause && IsKeyPressed(KEY_ESCAPE))
        state = PlayControl::quit;
    else if (state == PlayControl::quit && IsKeyPressed(KEY_UP))
        state = PlayControl::pause;
    if (state != shown) ShowPlayControl((int)state);
    shown = state;
}
// ---- end of touch ---------------------------------------------------------------------------

std::string CaptureFolder()
{
    // The working directory of emscripten's in-memory file system; the files stay there for the
    // page's lifetime, so numbering carries on from the last capture.
    return ".";
}

// The in-memory file system is the page's alone, and always writable.
std::string PicturesCaptureFolder()
{
    return std::string();
}

int CreateNewFile(const std::string &path)
{
    return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
}

bool FileExistsAt(const std::string &path)
{
    return access(path.c_str(), F_OK) == 0;
}

void RemoveFile(const std::string &path)
{
    unlink(path.c_str());
}

// One game on one thread owns the file system: nothing can take the name between the look and
// the rename.
int RenameWithoutReplacing(const std::string &from, const std::string &to)
{
    if (FileExistsAt(to)) return EEXIST;
    return rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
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
    // Input reaches raylib only while the game waits: the first frame of a turn sees it, as any
    // frame after a wait does, and a frame run at once after it sees it as already read.
    if (!FrameDueInThisTurn(1000.0 / gameFrameRate)) WaitForNextFrame(1000.0 / gameFrameRate, catchUpFrames);
    PlayTouchAsKeysAndPointer();
    FollowPlayForTheControl();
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

void ReadFrame(unsigned char *pixels, int width, int height)
{
    KeepFrame(pixels, width, height);
}

// What waits for the frames kept to be read, each once.
static std::vector<void (*)()> workOnReadFrames;

// Called by the page once the frame is shown, and at the end.
extern "C" EMSCRIPTEN_KEEPALIVE void RunWorkOnReadFrames()
{
    ReadKeptFrames(maxSpareFrameCopies);
    std::vector<void (*)()> work;
    work.swap(workOnReadFrames);
    for (void (*run)() : work)
        run();
}

void WhenFramesRead(void (*work)())
{
    for (void (*waiting)() : workOnReadFrames)
        if (waiting == work) return;
    workOnReadFrames.push_back(work);
    AskForWorkAfterFrame();
}

void FinishReadingFrames()
{
    RunWorkOnReadFrames();
}

bool EncodeScreenshot(Screenshot &shot)
{
    if (ScreenshotsWaiting() >= maxWaitingScreenshots) return false;
    // The browser writes the part file by its name once the picture is encoded.
    close(shot.fd);
    QueuePngEncode(shot.path.c_str(), PartFile(shot.path).c_str(), shot.pixels.get(), shot.width,
                   shot.height);
    shot.pixels.reset();
    return true;
}

std::vector<ScreenshotOutcome> EncodedScreenshots()
{
    std::vector<ScreenshotOutcome> done;
    char path[512], failure[512];
    while (TakeEncodedScreenshot(path, sizeof path, failure, sizeof failure))
        done.push_back(ScreenshotOutcome{ path, failure });
    return done;
}

void FinishScreenshots()
{
    WaitForScreenshots();
}

// A page has no signals; closing its tab ends it at once, as it does any page.
void WatchForEndRequests(void (*)()) {}

const char *EndRequested()
{
    return nullptr;
}
