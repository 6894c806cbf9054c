#pragma once

#define ZEPHLIT_HEADER_ROOM ZEPHLIT_ROOM_PLATFORM
#include "rooms/room.h"

// Where the desktop's window goes for a frame of the game's size, apart from any window: the
// geometry of platform/desktop/presentation.cpp, as functions of what the window system reports.

// A box in window units (the units the window system sizes windows and reports the pointer in);
// x and y mean nothing where windows have no position (Wayland).
struct WindowBox
{
    int x, y, width, height;
};

// What the fit goes by.
struct FitInputs
{
    int frameWidth, frameHeight;  // the game's frame, in game pixels
    float unitsPerPixel;          // window units per game pixel at the monitor's content scale
    WindowBox work;               // the work area (the screen less its panels); 0 x 0 when unknown
    int left, top, right, bottom; // the window's frame (its title bar and borders) around it
    WindowBox window;             // the window's place and size now
    bool firstPlace;              // the window has not been given a size and place yet
    bool positioned;              // the game places its window (not on Wayland)
};

// The window's size for the frame at the content scale, capped to the room the work area leaves
// inside the window's frame, its aspect kept; and its place, moved just enough to lie in that
// room, or centred in it when the window is first given another size than it opened at.
WindowBox FitWindow(const FitInputs &in);

// NOTE: GLFW 3.4's work area on Wayland is the output's mode, in device pixels and knowing no
// panels, while the window's size is in points: the area in points at the output's scale.
WindowBox WorkAreaInPoints(WindowBox area, float scaleX, float scaleY);
