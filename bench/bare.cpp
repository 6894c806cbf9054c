// The bare raylib loop the game is compared with: a window, a clear and one text per frame, for
// as many frames per phase as the benchmarked game, and the same resize where the game grows.

#include "config.h"
#include "frames.h"

#include <raylib.h>

namespace
{
int frame = 0;

Phase BarePhase()
{
    if (frame <= splashFrames) return phaseSplash;
    int phase = 1 + (frame - splashFrames - 1) / benchFramesPerPhase;
    return phase < phaseCount ? (Phase)phase : phasePause;
}
} // namespace

int main()
{
    CurrentPhase = BarePhase;
    SetTargetFPS(60);
    InitWindow(screenWidth, screenHeight, "bare loop");
    const int frames = splashFrames + 3 * benchFramesPerPhase;
    while (frame < frames)
    {
        if (frame == splashFrames + benchFramesPerPhase) SetWindowSize(GamescreenWidth, GamescreenHeight);
        frame++;
        BeginDrawing();
        ClearBackground(BLACK);
        DrawText("bare loop", 20, 20, 20, DARKGRAY);
        EndDrawing();
    }
    CloseWindow();
    return 0;
}
