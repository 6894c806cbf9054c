#pragma once

#include "edge/not_for_scenes.h"

// Waits, once the frame is drawn, until it is due to be shown: on the desktop the game's target
// frame rate (SetTargetFPS, 0 for as fast as it goes) is kept on a schedule of its own
// (desktop/frame_pace.cpp), the browser waits for its animation frames after the frame instead.
void AwaitFrameDue();
