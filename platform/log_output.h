#pragma once

#define ZEPHLIT_HEADER_ROOM ZEPHLIT_ROOM_PLATFORM
#include "rooms/room.h"

#include <cstdio>

// Where the player reads what the game writes: its log and the command line's answers.
struct PlayerStreams
{
    std::FILE *out;
    std::FILE *errors;
};

// Sends the log (raylib's) where the player can read it and returns the streams for the
// command line's answers. Linux and the browser have their standard output and error for that:
// the terminal or the session's journal, the browser's console. A Windows windowed program has
// none unless its caller redirects them: started from a console it writes to that console,
// started otherwise (Explorer) to a file (platform/windows/log_output.cpp). Called first,
// before anything is logged.
PlayerStreams SendLogWherePlayerReadsIt();
