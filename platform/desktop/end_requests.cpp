// A request to end the game, noted by Linux's signal handlers and Windows' console and session
// events alike (platform/<name>/end_requests.cpp) and read by the loop.

#include "platform/desktop/end_requests.h"
#include "platform/end_requests.h"

#include <csignal>

static volatile sig_atomic_t endSignal = 0;

void NoteEndRequest(int signal)
{
    endSignal = signal;
}

const char *EndRequestNoted()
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
