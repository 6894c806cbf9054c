#pragma once

#define ZEPHLIT_HEADER_ROOM ZEPHLIT_ROOM_PLATFORM
#include "rooms/room.h"

// Screenshots are encoded into their files away from the frame they were asked in: on a thread
// on the desktop, by the browser's own image encoder in the browser.

#include <memory>
#include <string>
#include <vector>

// Screenshots waiting for their encoder, each the whole frame (4.3 MB at 1200x900), on any
// platform. A player's burst of presses fits; a key held down on a machine too slow to keep up
// is refused past this.
static const int maxWaitingScreenshots = 8;

// A frame read back from the window, and the file it goes into.
struct Screenshot
{
    int fd;           // a new empty part file, closed once written
    std::string part; // that part file's name
    std::string path; // the name the picture gets once whole
    int width, height;
    bool bgra; // blue first, as desktop OpenGL reads the window
    // Four bytes a pixel, rows from the bottom. Left uninitialised until read into: clearing
    // 4.3 MB would cost the frame more than the read-back.
    std::unique_ptr<unsigned char[]> pixels;
};

// A screenshot whose part file is complete, or removed again after a failure.
struct ScreenshotOutcome
{
    std::string path;
    std::string failure; // empty when saved
};

// Whether the encoder may run on a thread of its own, off the frame path (the GIF recorder's too).
bool EncoderHasThread();

// Hands a screenshot over, or returns false, leaving it as it is, while so many wait that there is
// no room for it.
bool EncodeScreenshot(Screenshot &shot);

// The screenshots finished since the last call, in the order they were handed over. A failed
// one's part file is removed.
std::vector<ScreenshotOutcome> EncodedScreenshots();

// Waits until every screenshot handed over is finished.
void FinishScreenshots();
