#pragma once

#define ZEPHLIT_HEADER_ROOM ZEPHLIT_ROOM_EDGE
#include "rooms/room.h"

// Input that the game's own input edges (gamepads, touch) hand to raylib as the windowing
// system's events would reach it, so that the screens read it as keys and the mouse. A press
// is given after a poll and let go before the next one: the frame between sees it pressed once.

// A key press (KEY_UP, KEY_ESCAPE) or a left click at the pointer, from now to the end of the
// next frame.
void GiveKeyPress(int key);
void GiveClick();
// Moves the pointer to window position x, y, as a mouse moving there would.
void GivePointer(float x, float y);

// Whether the press of `key` the frame now ending saw was given (not a player's key).
bool KeyGiven(int key);

// Lets go of the presses given for the frame now ending. Called once a frame, before its poll.
void EndGivenPresses();
