#pragma once

#define ZEPHLIT_HEADER_ROOM ZEPHLIT_ROOM_DOOR
#include "rooms/room.h"

// The game's one way to its window and to what surrounds it: where raylib 6.0 manages the window
// and the frame otherwise than the game was made for, and what the scenes tell the edge about the
// frame they draw. Everything behind it (devices, captures, platforms) stays out of the scenes.

#include <raylib.h>

// The game runs at a fixed 60 frames a second: the bird's gravity and jumps, the splash's length
// and the recordings' timing are counted in frames.
static const int gameFramesPerSecond = 60;

// Before the window.

// What the game answers to the arguments it is started with, before any window opens (so with
// no display at all): `--help` prints its usage and `--version` its version, each with status 0;
// any other argument is refused on one line, with status 2. With no argument the game plays,
// and its log starts with its version. The log, and these answers, go where the player can read
// them (platform/log_output.h).
//
// Returns the status for main() to end with, or playTheGame.
constexpr int playTheGame = -1;
int AnswerCommandLine(int argc, char *argv[]);

// The game reads Assets/ from its working directory. Started from another folder (a terminal
// elsewhere, a launcher, a shortcut without "Start in"), it runs from the folder its data is in
// instead, found from its own program's folder, as raylib games commonly do with
// ChangeDirectory(GetApplicationDirectory()). Started where Assets/ is, nothing changes.
void RunFromDataFolder();

// The window.

// Creates the window. When that fails, ends the program with status 1 after a fatal log line.
// A minimised window keeps running at the target frame rate. From then on a request from outside
// to end the game is noted for the loop (EndRequested).
void OpenGameWindow(int width, int height, const char *title);

// Sets the size of the game's frame, which size queries and drawing follow as soon as this
// returns. The window shows that frame scaled to the monitor and fitted to its work area,
// keeping its top-left corner where it can (platform/presentation.h).
void ResizeWindow(int width, int height);

// Ends the frame the way EndDrawing did in the raylib the game was made for, and takes the input
// the next frame reads: the capture keys act on the drawn frame (raylib 6.0 lost the GIF
// recording), the frame waits until it is due, then EndDrawing presents and polls, and each
// input source in turn hands the next frame what it has, as keys and the pointer (frame_end.cpp).
// A frame shown scaled is copied into the window first; the captures take it at its own size.
void ShowFrameAndTakeInput();

// The name of the request from outside to end the game that has come (the terminal closed, the
// session ending), or nullptr while none has.
const char *EndRequested();

// Closes the window, first finishing any capture still being written.
void CloseGameWindow();

// What the scenes tell the edge about the frame they draw.

// A button of this frame, at `rect`, read the pointer: the pads and the keys step through the
// buttons shown. Whether `point` is on the button at `rect`: all four of its edges count as
// inside.
void ButtonShown(const Rectangle &rect);
bool PointOnButton(Vector2 point, Rectangle rect);

// This frame shows play, and whether it is paused: where a platform shows the game's state
// beside its frame (the page's play control), it follows this.
void PlayShown(bool paused);
