#pragma once

#define ZEPHLIT_HEADER_ROOM ZEPHLIT_ROOM_PLATFORM
#include "rooms/room.h"

// A request to end the game, noted where it arrives (a signal handler, a console event's thread,
// the window's message) and read by the loop through EndRequestNoted (platform/end_requests.h).

// Windows' session ending (WM_ENDSESSION), told apart from the signals' numbers.
static const int sessionEnding = -1;
// Windows' console the game writes its log to closing (CTRL_CLOSE_EVENT).
static const int consoleClosing = -2;

// Notes `signal` (or sessionEnding) as the request that has come. Safe in a signal handler.
void NoteEndRequest(int signal);
