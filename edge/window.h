#pragma once

// Where raylib 6.0 manages the window and the frame otherwise than the game was made for.

// Creates the window. When that fails, ends the program with status 1 after a fatal log line.
// A minimised window keeps running at the target frame rate. From then on a request from outside
// to end the game is noted for the loop (EndRequested in platform/platform.h).
void OpenGameWindow(int width, int height, const char *title);

// Sets the size of the game's frame, which size queries and drawing follow as soon as this
// returns. The window shows that frame scaled to the monitor and fitted to its work area,
// keeping its top-left corner where it can (presentation.h).
void ResizeWindow(int width, int height);

// Ends the frame the way EndDrawing did in the raylib the game was made for: the capture keys
// act on the drawn frame (raylib 6.0 lost the GIF recording), the frame waits until it is due
// (frame_due.h), then EndDrawing presents and polls, a press shorter than the poll is kept for
// the next frame (press_latch.h), the gamepads' input becomes keys and pointer input, and the
// platform gets its turn.
// A frame shown scaled is copied into the window first; the captures take it at its own size.
void EndFrame();

// Closes the window, first finishing any capture still being written.
void CloseGameWindow();
