#pragma once

#define ZEPHLIT_HEADER_ROOM ZEPHLIT_ROOM_EDGE
#include "rooms/room.h"

// Gamepads play the game through the inputs its screens already read, so no screen knows of
// them. Where the screen shows buttons, the d-pad or the left stick moves the pointer onto the
// button above or below, which outlines it as the mouse does, and A (the bottom face button)
// clicks the button under the pointer. Elsewhere A, d-pad up and the left stick pushed up are
// the Up key. B (the right face button) and Start are ESC everywhere. Each press gives one key
// press or one click, held across one frame, as a tapped key; any number of pads, plugged in or
// out at any time, work side by side with the keyboard and the mouse.

// Called once a frame, after its input poll: what the pads did reaches the next frame's Update.
void PlayPadsAsKeysAndPointer();
