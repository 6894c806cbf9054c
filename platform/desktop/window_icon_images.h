#pragma once

#define ZEPHLIT_HEADER_ROOM ZEPHLIT_ROOM_PLATFORM
#include "rooms/room.h"

// The window's icon, in every size the desktop's icons come in: PNG files built into the
// program (platform/desktop/embed_icons.cmake), so that the icon needs no file beside the game.
struct WindowIconImage
{
    const unsigned char *png;
    int bytes;
};

extern const WindowIconImage windowIconImages[];
extern const int windowIconImageCount;
