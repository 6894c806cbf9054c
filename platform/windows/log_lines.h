#pragma once

#define ZEPHLIT_HEADER_ROOM ZEPHLIT_ROOM_PLATFORM
#include "rooms/room.h"

#include <cstdio>

// From now on raylib's log lines (the game's included) go to `stream` rather than to standard
// output, each as raylib writes it there. Apart from log_output.cpp, as raylib's header and
// Windows' cannot be in one file.
void WriteLogTo(std::FILE *stream);
