// Reading the game's frames back for the captures, in the browser.
//
// NOTE: WebGL's readPixels of the canvas stops the page until the GPU has drawn the frame and the
// pixels have crossed over to the page: about 7 ms for 1200x900 in Chromium, most of a frame's
// slack, and the frame after it comes late. A copy into a texture on the GPU costs the page
// nothing; the copy is read once the frame is shown, in the time before the next one
// (frame_readback.js).

#include "platform/frames.h"

#include <emscripten.h>

#include <vector>

// frame_readback.js
extern "C" void zephlitKeepFrame(unsigned char *pixels, int width, int height);
extern "C" void zephlitAskForWorkAfterFrame();
extern "C" void zephlitReadKeptFrames(int maxSpare);

// Copies of frames on the GPU kept for reading back, beyond which the copies made for frames
// already read are let go: the captures' frames are normally read within a frame.
static const int maxSpareFrameCopies = 2;

bool FramesReadAsBgra()
{
    // WebGL reads pixels back as RGBA only.
    return false;
}

void ReadFrame(unsigned char *pixels, int width, int height)
{
    zephlitKeepFrame(pixels, width, height);
}

// What waits for the frames kept to be read, each once.
static std::vector<void (*)()> workOnReadFrames;

// Called by the page once the frame is shown, and at the end.
extern "C" EMSCRIPTEN_KEEPALIVE void RunWorkOnReadFrames()
{
    zephlitReadKeptFrames(maxSpareFrameCopies);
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
    zephlitAskForWorkAfterFrame();
}

void FinishReadingFrames()
{
    RunWorkOnReadFrames();
}
