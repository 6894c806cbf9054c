#pragma once

#define ZEPHLIT_HEADER_ROOM ZEPHLIT_ROOM_EDGE
#include "rooms/room.h"

// Touches (the browser's, platform/input.h) as the keys and the pointer the screens read.
//
// A tap is a left click at the finger and the Up key at once, each held across one frame: the
// menu and the score board read the click, play and the pause screen read Up, and no screen
// needs to know where either came from. While a finger rests the pointer follows it; once the
// last one is lifted the pointer leaves the window, so no outline stays behind. A press of the
// control that stands for ESC (the page's play control) is an ESC.
void PlayTouchAsKeysAndPointer();
