#pragma once

// The two places where raylib 6.0 manages the window otherwise than the game was made for.

// Creates the window. When that fails, ends the program with status 1 after a fatal log line.
// A minimised window keeps running at the target frame rate.
void OpenGameWindow(int width, int height, const char *title);

// Sets the size of the window's drawable area, keeping its top-left corner. Size queries and
// drawing follow the new size as soon as this returns.
void ResizeWindow(int width, int height);
