// A page has no signals: closing its tab ends it at once, as it does any page.

#include "platform/end_requests.h"

void WatchForEndRequests(void (*)()) {}

const char *EndRequestNoted()
{
    return nullptr;
}
