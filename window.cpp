#include "window.h"

#include <raylib.h>

void OpenGameWindow(int width, int height, const char *title)
{
    InitWindow(width, height, title);

    // NOTE: raylib 6.0 only warns when the window or its context cannot be created and returns
    // as if it had worked; the first frame would then crash.
    if (!IsWindowReady()) TraceLog(LOG_FATAL, "Failed to initialize Graphic Device");

    // NOTE: raylib 6.0 stops the loop in its event poll while the window is minimised; the
    // splash would stop counting and a playing bird would stop falling.
    SetWindowState(FLAG_WINDOW_ALWAYS_RUN);
}

void ResizeWindow(int width, int height)
{
    SetWindowSize(width, height);
}
