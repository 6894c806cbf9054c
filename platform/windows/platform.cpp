// Windows. Captures go to the working directory: the game is not installed but played from the
// folder the player unpacked, which they own, and zephlit.exe started from Explorer runs in its
// own folder (it reads Assets/ from there too). The installed Linux game, whose data folder
// players cannot write to, is the one that needs a pictures folder instead.

#include "../../platform.h"

std::string CaptureFolder()
{
    return ".";
}

// The file on disk is all the player needs; there is nothing to hand over.
void CaptureSaved(const std::string &) {}

// Windows presents the frame and delivers input without the game handing control back.
void FramePresented() {}

// The posix flavour of MinGW-w64 gives std::thread through winpthread, linked statically.
bool EncoderHasThread()
{
    return true;
}

// Desktop OpenGL, as on Linux: the window reads back fastest blue first.
bool FramesReadAsBgra()
{
    return true;
}
