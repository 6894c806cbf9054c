#pragma once

#include "edge/not_for_scenes.h"

// A screenshot between the frame it was asked in and its file.

#include <memory>
#include <string>

// Screenshots waiting for their encoder, each the whole frame (4.3 MB at 1200x900), on any
// platform. A player's burst of presses fits; a key held down on a machine too slow to keep up
// is refused past this.
static const int maxWaitingScreenshots = 8;

// A frame read back from the window, and the file it goes into.
struct Screenshot
{
    int fd;           // a new empty part file (PartFile(path)), closed once written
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
