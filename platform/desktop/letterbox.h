#pragma once

#define ZEPHLIT_HEADER_ROOM ZEPHLIT_ROOM_PLATFORM
#include "rooms/room.h"

// The letterbox's geometry, apart from any window: where a frame of the game's size shows in a
// window of another size, its aspect kept, and which pixel of one lies under a point of the other.
// The desktop's presentation (platform/desktop/presentation.cpp) draws and maps the pointer by these.

#include <raylib.h>

// The frame shown as large as the window takes it, its aspect kept, centred, on whole pixels.
Rectangle PictureInWindow(int windowWidth, int windowHeight, int frameWidth, int frameHeight);

// Whether the picture leaves bars of the window beside it (to be cleared to black).
bool BarsBeside(Rectangle picture, int windowWidth, int windowHeight);

// The game pixel the picture shows at the centre of the window pixel under `windowPoint`: whole
// pixels; a point in the bars lands outside the frame.
Vector2 GamePixelAt(Vector2 windowPoint, Rectangle picture, int frameWidth, int frameHeight);

// The window pixel at the centre of the picture's block for `gamePixel`.
Vector2 WindowPointAt(Vector2 gamePixel, Rectangle picture, int frameWidth, int frameHeight);

// A frame as the window shows it: the frame in game pixels, the window's drawable area in its
// pixels, where the picture is in it, and the drawable area's pixels per window unit (1 on X11
// and Windows, the content scale on Wayland, where the window and the pointer are in points).
struct ShownFrame
{
    int frameWidth, frameHeight;
    int windowWidth, windowHeight;
    Rectangle picture;
    float pixelsPerUnit;
};

// The game pixel under a point of the window, in window units: whole pixels, so that a button's
// edge pixels act at every scale as at 1:1, and outside the frame in the bars beside the picture.
Vector2 GamePixelAt(Vector2 windowPoint, const ShownFrame &shown);

// The point of the window, in window units, that GamePixelAt maps to `gamePixel`.
Vector2 WindowPointAt(Vector2 gamePixel, const ShownFrame &shown);
