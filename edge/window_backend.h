#pragma once

#include "edge/not_for_scenes.h"

// raylib's InitWindow, on the windowing system GLFW chooses (Wayland in a Wayland session, X11
// otherwise); on Linux, when the window cannot be made on Wayland and an X server is there too,
// on X11 instead, with a line in the log.
void InitWindowOnAWindowingSystem(int width, int height, const char *title);
