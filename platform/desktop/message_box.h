#pragma once

#define ZEPHLIT_HEADER_ROOM ZEPHLIT_ROOM_PLATFORM
#include "rooms/room.h"

// A problem that ends the game, shown where the player looks: a message box on Windows, whose
// game has no console; nothing more on Linux, where the log's last line says it.
void ShowProblemToPlayer(const char *text);
