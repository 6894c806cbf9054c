#pragma once

#include "edge/not_for_scenes.h"

// What the browser's frame clock (frame_clock.cpp) does once a frame's wait is over, before the
// next frame's Update: the page's input has come in the meantime.

// The page's touches as the keys and the pointer the screens read (touch.cpp).
void PlayTouchAsKeysAndPointer();

// Tells the page what its play control says, from the game's own state (play_control.cpp).
void ShowPlayControlForPlay();

// Puts the pointer back on the whole canvas pixel it is over (presentation.cpp).
void KeepPointerOnWholePixels();
