#pragma once

#define ZEPHLIT_HEADER_ROOM ZEPHLIT_ROOM_PLATFORM
#include "rooms/room.h"

// raylib's SetWindowSize, made to take effect at once for drawing as well as for size queries.
void SetWindowSizeNow(int width, int height);
