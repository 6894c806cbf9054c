// Windows. Captures go to the working directory: the game is not installed but played from the
// folder the player unpacked, which they own, and zephlit.exe started from Explorer runs in its
// own folder (it reads Assets/ from there too). The installed Linux game, whose data folder
// players cannot write to, is the one that needs a pictures folder instead.

#include "../../platform.h"
#include "../../screenshot_writer.h"

#include <csignal>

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

static ScreenshotWriter screenshots;

bool EncodeScreenshot(Screenshot &shot)
{
    return screenshots.Add(shot);
}

std::vector<ScreenshotOutcome> EncodedScreenshots()
{
    return screenshots.Finished();
}

void FinishScreenshots()
{
    screenshots.Wait();
}

static volatile sig_atomic_t endSignal = 0;

static void NoteEndRequest(int signal)
{
    endSignal = signal;
}

// Ctrl+C and Ctrl+Break in a console the game was started from arrive as SIGINT and SIGBREAK;
// SIGTERM as the C runtime raises it.
void WatchForEndRequests()
{
    for (int signal : { SIGTERM, SIGINT, SIGBREAK })
        if (std::signal(signal, NoteEndRequest) == SIG_IGN) std::signal(signal, SIG_IGN);
}

const char *EndRequested()
{
    switch (endSignal)
    {
    case 0: return nullptr;
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    case SIGBREAK: return "SIGBREAK";
    default: return "a signal";
    }
}
