// The browser's presentation: the canvas is the game's frame, at the frame's own size, and the
// page shows it scaled (shell.html: fitted to its window or frame, sharp pixels at any
// devicePixelRatio); emscripten maps the pointer from the page back to canvas pixels.

#include "../../presentation.h"

#include "../../window_size.h"

#include <raylib.h>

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
