#pragma once

#define ZEPHLIT_HEADER_ROOM ZEPHLIT_ROOM_PLATFORM
#include "rooms/room.h"

// From here on a request from outside to end the game (SIGTERM, SIGINT from Ctrl+C in the
// terminal, SIGHUP when the terminal closes or the player logs out) is noted rather than
// ending the process on the spot. Where the system ends the process as soon as it has told the
// game (a Windows session ending), `finishNow` is called first, to finish the captures.
void WatchForEndRequests(void (*finishNow)());

// The name of the request to end the game that has come, or nullptr while none has (the game's
// loop asks through edge/window.h's EndRequested).
const char *EndRequestNoted();
