#pragma once

// The input the benchmark gives after each poll, through raylib's automation events: the pointer
// rests on "Game Start" from the first menu frame on, as a player's would on the way to it, so
// the menu is measured with that button outlined; each phase's last frame presses what ends it
// (a click on the menu, ESC in play and on the pause screen), and the next frame releases it.
// The game acts on it; the same-frame loop receives the same and ignores it, so taking the input
// costs both the same.

#include "frames.h"

// Returns whether it pressed ESC: the next frame is the pause screen's, or the last.
bool DriveInput(Phase phase, int framesInPhase);
