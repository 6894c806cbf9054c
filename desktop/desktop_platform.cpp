// What Linux and Windows do alike for platform/platform.h: the window shows its frames and
// delivers input without the game handing control back, a capture's file on disk is all the
// player needs, the encoders have threads (on Windows through winpthread, linked statically), and
// a request to end the game is noted for the loop.

#include "desktop/end_requests.h"
#include "platform/platform.h"

#include <csignal>

static volatile sig_atomic_t endSignal = 0;

void NoteEndRequest(int signal)
{
    endSignal = signal;
}

const char *EndRequested()
{
    switch (endSignal)
    {
    case 0: return nullptr;
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
#ifdef SIGHUP
    case SIGHUP: return "SIGHUP";
#endif
#ifdef SIGBREAK
    case SIGBREAK: return "SIGBREAK";
#endif
    case sessionEnding: return "WM_ENDSESSION";
    case consoleClosing: return "CTRL_CLOSE_EVENT";
    default: return "a signal";
    }
}

void CaptureSaved(const std::string &) {}

void FramePresented() {}

bool EncoderHasThread()
{
    return true;
}
