#pragma once

// The game's window as the X server sees it, and real input sent through the server. Kept apart
// from raylib.h, whose names clash with Xlib's.

#include <string>

namespace xserver
{
// Connects to $DISPLAY and focuses the window (the X window id raylib created).
void Attach(unsigned long window);
bool Attached();

std::string Title();
void Size(int *width, int *height);
void Position(int *x, int *y); // top-left corner of the drawable area on the screen
// Resizes the window as a window manager would for a player dragging its edge.
void Resize(int width, int height);

// Keys are raylib key codes; only those the game uses are mapped. The server holds the event back
// `delayMs` first (and this call waits for it).
void Key(int raylibKey, bool down, unsigned long delayMs = 0);
void PointerTo(int x, int y); // window coordinates
void LeftButton(bool down);
// What a window manager does when the user minimises or restores the window: it sets the
// window's WM_STATE, which the game's windowing library watches.
void SetIconic(bool iconic);
// What a window manager sends when the user clicks the window's close button.
void RequestClose();
} // namespace xserver
