#pragma once

#define ZEPHLIT_HEADER_ROOM ZEPHLIT_ROOM_PLATFORM
#include "rooms/room.h"

// When a drawn frame is shown, and reading frames back for the captures.

// The game's frame rate, given once as the window opens. The browser's frame clock keeps it;
// the desktop's takes it from SetTargetFPS, as raylib's does (platform/desktop/frame_clock.cpp).
void PaceFramesAt(int framesPerSecond);

// Waits, once the frame is drawn, until it is due to be shown: on the desktop the game's target
// frame rate (SetTargetFPS, 0 for as fast as it goes) is kept on a schedule of its own; the
// browser waits for its animation frames after the frame instead.
void AwaitFrameDue();

// Called once after each presented frame and its poll. The browser shows a frame and delivers
// input only when the game gives it control back: it waits here for the next frame's turn.
void FramePresented();

// Whether the window's pixels read back fastest blue first (BGRA) rather than red first. Desktop
// OpenGL keeps the window so and reads it back as it is; WebGL reads back RGBA alone.
bool FramesReadAsBgra();

// Reads the frame drawn so far into `pixels`, width x height, four bytes a pixel in the order
// FramesReadAsBgra says, rows from the bottom. The desktop reads at once. The browser, where a
// read-back stops the frame for milliseconds (waiting for the GPU, then copying the pixels
// across), copies the frame on the GPU now and reads the copy once the frame is shown, so
// `pixels` is only filled by the time the work given to WhenFramesRead runs.
void ReadFrame(unsigned char *pixels, int width, int height);

// Runs `work` once every frame given to ReadFrame so far is in its pixels: at once on the
// desktop, after the frame is shown in the browser. Asked again before then, it runs once.
void WhenFramesRead(void (*work)());

// Reads every frame given to ReadFrame now and runs the work waiting for them: the game is
// ending and will show no further frame.
void FinishReadingFrames();
