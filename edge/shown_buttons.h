#pragma once

#define ZEPHLIT_HEADER_ROOM ZEPHLIT_ROOM_EDGE
#include "rooms/room.h"

// The buttons of the screen just drawn, as the pads and the keyboard step through them: the
// outline moves from button to button by moving the pointer onto the next one, which outlines it
// as the mouse does, and a press is a click of the button under the pointer. A screen without
// buttons (play, the pause screen) shows none, and there the same keys keep their own meaning.

// Takes the buttons the frame just drawn updated. Called once a frame, after its poll, before any
// of the calls below.
void TakeButtonsShown();

// Whether the frame just drawn showed buttons.
bool ButtonsShown();

// The button under the pointer (the outlined one), from 0 in the order the screen updates them;
// -1 for none.
int OutlinedButton();

// The outline moves `step` buttons on (1 the next, -1 the previous), round at the ends; where no
// button is outlined, to button `fromNone` (`lastButton`: the last one).
static const int lastButton = -1;
void StepOutline(int step, int fromNone);

// A click of the outlined button, which its screen reads in the next frame.
void PressOutlinedButton();
