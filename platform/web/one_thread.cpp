// A page runs the game on its one thread and has no signals.

#include "platform/platform.h"

bool EncoderHasThread()
{
    // Built without pthreads: a worker would need SharedArrayBuffer and cross-origin isolation
    // headers that a plain static host does not send.
    return false;
}

// Closing the page's tab ends it at once, as it does any page.
void WatchForEndRequests(void (*)()) {}

const char *EndRequested()
{
    return nullptr;
}
