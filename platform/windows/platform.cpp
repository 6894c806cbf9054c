// Windows: as on the Linux desktop. Captures go to the working directory, which is the game's own
// folder when the player starts zephlit.exe from it (the game reads Assets/ from there too).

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
