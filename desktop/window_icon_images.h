#pragma once

#include "edge/not_for_scenes.h"

// The window's icon, in every size the desktop's icons come in: PNG files built into the
// program (desktop/embed_icons.cmake), so that the icon needs no file beside the game.
struct WindowIconImage
{
    const unsigned char *png;
    int bytes;
};

extern const WindowIconImage windowIconImages[];
extern const int windowIconImageCount;
