#pragma once

#define ZEPHLIT_HEADER_ROOM ZEPHLIT_ROOM_EDGE
#include "rooms/room.h"

// The keyboard through the screens of buttons, as the pads' d-pad and A go through them, so that
// no screen knows of it: Down and Tab outline the next button, Up and Shift+Tab the previous one,
// round at the ends, the first of them "Game Start" (the top button) where none is outlined;
// Enter, the keypad's Enter and Space press the outlined button, and do nothing where none is. A
// mouse move puts the outline back under the pointer. Where no buttons show (play, the pause
// screen) the keys are only themselves: Up jumps and resumes there. Alt+Enter is the
// fullscreen's, not a press. In the browser the page keeps Tab for moving its focus.

// The keys as the frame just drawn saw them, which its Update read: called once a frame, before
// its input poll. In the browser the keys arrive while the game waits, after the poll, so the
// keys are read where every platform's frame has seen them.
void ReadMenuKeys();

// What they ask of the buttons the frame showed: called after the poll and TakeButtonsShown; the
// outline's move and the press reach the next frame's Update.
void PlayKeysOnButtons();
