#pragma once

#define ZEPHLIT_HEADER_ROOM ZEPHLIT_ROOM_EDGE
#include "rooms/room.h"

// Every press counts, however short. raylib 6.0 compares each key's and button's state once a
// frame, at its poll, so a press whose release comes in the same poll (a quick click, a touchpad
// tap, a remote desktop, an automation tool) is never seen, and a release followed by a new
// press in one poll reads as a key held on: the second tap is lost.
//
// The latch sits in front of the window's key, button and pointer handlers. Each key and each
// mouse button changes at most once a frame as the frame sees it; a further change waits for
// the next frame, in order. So a press and its release in one poll are a press in the next
// frame and a release in the one after; a release and a new press are a release, then a press.
// A held key stays held, a press is never doubled, and nothing waits longer than a frame per
// change before it. The pointer's moves after a press in the same poll wait with it, so the
// frame that sees the press sees the pointer where the button went down.

#include <GLFW/glfw3.h>

// Puts the latch in front of the handlers the window has now. Called once the window exists and
// the game's own handlers (captures, presentation) are in place.
void InstallPressLatch();

// Hands on what waits for this frame: called once a frame, right after its poll. Whatever came
// in the poll itself has already been handed on or put in line.
void PassHeldBackInput();

// The handlers behind the latch, for input the game gives itself a press a frame already (pads,
// touch): null until the latch is installed.
struct LatchedHandlers
{
    GLFWkeyfun key;
    GLFWmousebuttonfun button;
    GLFWcursorposfun pointer;
};
LatchedHandlers HandlersBehindLatch();
