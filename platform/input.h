#pragma once

#define ZEPHLIT_HEADER_ROOM ZEPHLIT_ROOM_PLATFORM
#include "rooms/room.h"

// Input a platform reads itself rather than through raylib, and what it shows of the game's state
// beside the game's frame. The edge asks for them once a frame, after the frame's turn
// (FramePresented): the desktop has none of them.

// The touches since the last call, in the window's units: a tap, where the fingers rest, and the
// presses of a control outside the game's frame that stands for ESC (the page's play control).
struct Touches
{
    bool tapped = false;
    float tap[2];    // x, y, when tapped
    int fingers = 0; // resting now
    float finger[2]; // where the latest one rests, when there are fingers
    int escapes = 0;
};
Touches TakeTouches();

// What the page's play control offers: "Pause" while `playing`, "Quit" while also `paused`,
// hidden otherwise.
void ShowPlayControl(bool playing, bool paused);
