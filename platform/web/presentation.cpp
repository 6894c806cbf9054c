// The browser's presentation: the canvas is the game's frame, at the frame's own size, and the
// page shows it scaled (shell.html: fitted to its window or frame, sharp pixels at any
// devicePixelRatio); emscripten maps the pointer from the page back to canvas pixels.

#include "../../presentation.h"

#include <raylib.h>
#include <rlgl.h>

void StartPresentation() {}

void PresentFramesOfSize(int width, int height)
{
    SetWindowSize(width, height);

    // NOTE: raylib 6.0 reports the new size at once but keeps the old viewport and projection
    // until the canvas's resize event arrives at the end of the next frame, which would draw
    // that frame squeezed into the old area. Set them up for the new size now; the event later
    // sets the same again.
    rlViewport(0, 0, width, height);
    rlMatrixMode(RL_PROJECTION);
    rlLoadIdentity();
    rlOrtho(0, width, height, 0, 0.0f, 1.0f);
    rlMatrixMode(RL_MODELVIEW);
    rlLoadIdentity();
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
