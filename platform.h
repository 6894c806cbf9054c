#pragma once

// What differs between the platforms the game ships for: the Linux desktop, Windows and the
// browser. Each has one implementation, platform/<name>/platform.cpp; the scenes, the button and
// the bird never see any of it.

#include <string>

// The folder the capture keys (F12, Ctrl+F12) write to.
std::string CaptureFolder();

// A capture file at `path` is complete. The browser hands it to the player as a download.
void CaptureSaved(const std::string &path);

// Called once after each presented frame. The browser shows a frame and delivers input only
// when the game gives it control back.
void FramePresented();

// Whether the GIF encoder may run on a thread of its own, off the frame path.
bool EncoderHasThread();

// Whether the window's pixels read back fastest blue first (BGRA) rather than red first. Desktop
// OpenGL keeps the window so and reads it back as it is; WebGL reads back RGBA alone.
bool FramesReadAsBgra();
