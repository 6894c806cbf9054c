#pragma once

// The benchmarked game's frames, scene by scene, drawn with the very raylib calls and arguments
// the game makes, written out as literal numbers, with none of the game's objects or logic. The
// desktop's same-frame loop (same.cpp) and the browser's bare loop (web_same.cpp) draw with them.

#include <raylib.h>

// What the game's window code does on every scene change: the new size at once, with the
// viewport and projection to match.
void SameResize(int width, int height);

void SameSplashFrame();
// The menu with "Game Start" outlined, as it is with the pointer resting on it.
void SameMenuFrame(Texture2D picture);
// The bird's fall by one frame, from the middle of the play area and without a jump.
void SameFall();
void SamePlayFrame();
void SamePauseFrame();
