#pragma once

#define ZEPHLIT_HEADER_ROOM ZEPHLIT_ROOM_PLATFORM
#include "rooms/room.h"

// The scenes draw every frame at the game's own size (800x450, 1200x900), and GetScreenWidth()
// and GetScreenHeight() report that size. The window shows that frame scaled by the monitor's
// content scale, its aspect kept, as large as the work area (the screen less its panels) takes
// it; game pixels stay square and sharp (nearest neighbour). Where the scale is 1 and the frame
// fits, the scenes draw straight into the window, as they always have.
//
// The desktop's version (platform/desktop/presentation.cpp) does the scaling; the browser's page
// scales the canvas itself (platform/web/presentation.cpp).

#include <raylib.h>

// The window.

// raylib's InitWindow, on the windowing system GLFW chooses (Wayland in a Wayland session, X11
// otherwise); on Linux, when the window cannot be made on Wayland and an X server is there too,
// on X11 instead, with a line in the log.
void InitWindowOnAWindowingSystem(int width, int height, const char *title);

// The game draws through OpenGL 2.1 on the desktop (raylib built for it: the oldest OpenGL the
// players' drivers offer, a Raspberry Pi 3's), on whatever context the driver gives above it.

// The window is open: one line in the log names the driver's OpenGL and the path drawn with.
void TellGraphicsPath();

// raylib opened no window: ends the game with status 1, saying why in words a player can act on
// where it was OpenGL below 2.1 (in a message box too, on Windows, where no log is in sight).
void EndForWantOfAWindow();

// Gives the game's window the bird icon, for the task bar, the window switcher and the title
// bar, where the system takes it from the window (X11, Windows). On Wayland the compositor
// takes it from the desktop entry the window's app id names; in the browser the page's icons
// are the tab's.
void ShowWindowIcon();

// The frame shown in it.

// Takes over the window's size and pointer events from raylib. Called once the window exists.
void StartPresentation();

// Frames of width x height game pixels from now on: sizes the window for them and places it,
// keeping its top-left corner where it can (centred the first time), moving it just enough to
// stay in the work area; on Wayland, where the compositor places windows, a window that grows is
// hidden and shown again to be placed anew. Size queries report width x height as soon as this
// returns.
void PresentFramesOfSize(int width, int height);

// The scene's frame is drawn (and the capture keys have read it): shows it in the window. Called
// right before EndDrawing.
void ShowDrawnFrame();

// After EndDrawing: the next frame is drawn where it is shown from.
void BeginNextFrame();

// Releases what the presentation holds. Called before the window closes.
void EndPresentation();

// The game pixel under a point of the window (in the window's units, as the system reports the
// pointer: pixels on X11 and Windows, points on Wayland): whole pixels, so that a button's edge
// pixels act at every scale as at 1:1. A point in the bars beside the picture lands outside the
// game's frame.
Vector2 GamePixelAt(Vector2 windowPoint);

// The window point (in the window's units) at the centre of a game pixel, for moving the
// system's pointer onto it (raylib's SetMousePosition would take a game pixel for a window point).
Vector2 WindowPointAt(Vector2 gamePixel);

// Puts the pointer back on the whole pixel it is over, where the system reports it in fractions
// the game's pixels do not have (the browser's canvas); the desktop maps it as it arrives.
void KeepPointerOnWholePixels();
