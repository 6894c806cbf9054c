#pragma once

#include "edge/not_for_scenes.h"

// The game draws through OpenGL 2.1 on the desktop (raylib built for it: the oldest OpenGL the
// players' drivers offer, a Raspberry Pi 3's), on whatever context the driver gives above it.

// The window is open: one line in the log names the driver's OpenGL and the path drawn with.
void TellGraphicsPath();

// raylib opened no window: ends the game with status 1, saying why in words a player can act on
// where it was OpenGL below 2.1 (in a message box too, on Windows, where no log is in sight).
void EndForWantOfAWindow();
