// The browser's presentation: the canvas is the game's frame, at the frame's own size, and the
// page shows it scaled (shell.html: fitted to its window or frame, sharp pixels at any
// devicePixelRatio); emscripten maps the pointer from the page back to canvas pixels, and the
// game puts it on whole pixels.

#include "platform/presentation.h"

#include "platform/window_size.h"

#include <raylib.h>

#include <cmath>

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

// NOTE: where the page shows the canvas scaled down (a small frame, fullscreen), emscripten scales
// the pointer from page to canvas pixels and hands the game fractions of a pixel. A desktop
// window reports whole pixels, and a button counts its right and bottom edge pixels only at the
// whole position: the pointer is put back on the pixel it is over, as the desktop reports it.
void KeepPointerOnWholePixels()
{
    const Vector2 pointer = GetMousePosition();
    const Vector2 pixel = { floorf(pointer.x), floorf(pointer.y) };
    if (pixel.x != pointer.x || pixel.y != pointer.y) SetMousePosition((int)pixel.x, (int)pixel.y);
}
