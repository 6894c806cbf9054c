// The desktop's frame pacing. raylib 6.0 ends each frame by waiting out the frame time left since
// the last frame ended, relative to then, sleeping 95 % of it and spinning for the rest: every
// sleep's overshoot is added to the schedule, and the spin costs a good share of the game's CPU
// (SUPPORT_PARTIALBUSY_WAIT_LOOP, which raylib's config.h turns back on even when defined 0).
// The game's target frame rate is therefore kept here: the link hands every SetTargetFPS call to
// this file (-Wl,--wrap=SetTargetFPS, CMakeLists.txt), raylib's own target stays 0, and each
// frame waits for its deadline on a FrameSchedule before it is shown.

#include "platform/frames.h"

#include "platform/desktop/frame_schedule.h"

#include <raylib.h>
#include <rlgl.h>
// GLFW's header brings in the system's GL header (glFlush), on Windows without <windows.h>,
// whose names would clash with raylib's.
#include <GLFW/glfw3.h>

#include <memory>

extern "C" void __real_SetTargetFPS(int fps);

// Frames the schedule may fall behind and still catch up on, as in the browser.
static const int catchUpFrames = 4;
static const double millisecondsPerSecond = 1000.0;

// None while the game runs unpaced.
static std::unique_ptr<FrameSchedule> schedule;

extern "C" void __wrap_SetTargetFPS(int fps)
{
    __real_SetTargetFPS(0);
    schedule.reset(fps > 0 ? new FrameSchedule(fps, catchUpFrames) : nullptr);
    if (fps > 0)
        TraceLog(LOG_INFO, "TIMER: Frames kept %02.03f milliseconds apart by the game's own schedule",
                 millisecondsPerSecond / fps);
}

void AwaitFrameDue()
{
    if (!schedule) return;
    // The frame's drawing goes to the GPU before the wait rather than in the swap after it: it is
    // drawn while the game waits, and the swap at the deadline has only to show it.
    rlDrawRenderBatchActive();
    glFlush();
    schedule->AwaitNextFrame();
}

// The rate comes with SetTargetFPS, above.
void PaceFramesAt(int) {}

// The window shows its frames and delivers input without the game handing control back.
void FramePresented() {}
