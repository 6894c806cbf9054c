// The browser's frame clock: the game's loop runs as one long call (built with ASYNCIFY), so each
// presented frame hands control back to the page until the next frame is due
// (frame_clock.js), and the input the page gave meanwhile reaches the game.

#include "platform/frames.h"

#include <raylib.h>

// frame_clock.js
extern "C" void zephlitCountPresentedFrame();
extern "C" int zephlitFrameDueInThisTurn(double frameMs);
extern "C" void zephlitWaitForNextFrame(double frameMs, int lateFrames);

// Frames the schedule may fall behind and still catch up on; a longer gap starts it afresh.
static const int catchUpFrames = 4;

static double frameMs = 0;

// NOTE: raylib 6.0 ends each frame by waiting out the rest of the frame time in nanosleep, which
// this emscripten (3.1.6) turns into a busy loop on the page's only thread: a full core spent
// waiting, and nothing shown or delivered meanwhile. The game's target frame rate is therefore
// switched off here, as the window opens, and the wait is done below instead, as a wait for the
// browser's animation frames, which costs nothing while it waits and stops altogether while the
// tab is hidden.
void PaceFramesAt(int framesPerSecond)
{
    SetTargetFPS(0);
    frameMs = 1000.0 / framesPerSecond;
}

void FramePresented()
{
    zephlitCountPresentedFrame();
    // Input reaches raylib only while the game waits: the first frame of a turn sees it, as any
    // frame after a wait does, and a frame run at once after it sees it as already read.
    if (!zephlitFrameDueInThisTurn(frameMs)) zephlitWaitForNextFrame(frameMs, catchUpFrames);
}

// A frame is shown as soon as it is drawn and waits for the next animation frame after that.
void AwaitFrameDue() {}
