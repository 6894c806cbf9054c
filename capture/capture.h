#pragma once

#define ZEPHLIT_HEADER_ROOM ZEPHLIT_ROOM_CAPTURE
#include "rooms/room.h"

// The capture keys players know from raylib: F12 saves a screenshot of the window as
// screenshotNNN.png, Ctrl+F12 starts and stops recording it into an animated GIF, screenrecNNN.gif,
// with a blinking "GIF RECORDING" mark in the window's bottom-left corner that stays out of the
// recording. Each capture takes the next number free in the folder the platform names, so no
// earlier capture is overwritten. A recording whose window changes size ends there, and the
// recording goes on in a new file of the new size.

// Takes the two keys over from raylib, for a game of `framesPerSecond`. Called once the window
// exists.
void InstallCaptureKeys(int framesPerSecond);

// The frame is drawn and not yet presented: takes what the keys asked for and draws the mark.
void CaptureDrawnFrame();

// Finishes a recording still running and waits for its file. Called before the window closes.
void FinishCaptures();
