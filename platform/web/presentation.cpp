// The browser's presentation: the canvas is the game's frame, at the frame's own size, and the
// page shows it scaled (shell.html: fitted to its window or frame, sharp pixels at any
// devicePixelRatio); emscripten maps the pointer from the page back to canvas pixels.

#include "edge/presentation.h"

#include "edge/window_backend.h"
#include "edge/window_size.h"

#include <raylib.h>

// The page's canvas, the one windowing system there is.
void InitWindowOnAWindowingSystem(int width, int height, const char *title)
{
    InitWindow(width, height, title);
}

void StartPresentation() {}

void PresentFramesOfSize(int width, int height)
{
    SetWindowSizeNow(width, height);
}

void ShowDrawnFrame() {}

void BeginNextFrame() {}

void EndPresentation() {}

Vector2 GamePixelAt(Vector2 windowPoint)
{
    return windowPoint;
}

Vector2 WindowPointAt(Vector2 gamePixel)
{
    return gamePixel;
}
