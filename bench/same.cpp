// The same-frame loop: the benchmarked game's frames, scene by scene and frame by frame, drawn
// with the very raylib calls and arguments the game makes (same_frames.h), with none of the
// game's objects or logic. The driven game shows "Game Start" under the pointer on the menu, its
// bird falls from the middle of the play area without a jump, and it pauses after so many frames
// of play; this loop replays exactly that. The benchmark's pixel check compares its frames with
// the game's, so a change to what the game draws shows up there first.

#include "config.h"
#include "drive.h"
#include "frames.h"
#include "same_frames.h"

#include <raylib.h>

namespace
{
Phase phase = phaseSplash;

Phase SamePhase()
{
    return phase;
}
} // namespace

int main()
{
    // Frames per scene as the driven game draws them: each phase's frames plus the one that sees
    // the driver's press and still draws the old picture; the play scene's is the pause's first.
    const int menuFrames = benchFramesPerPhase + 1;
    const int playFrames = benchFramesPerPhase;
    const int pauseFrames = benchFramesPerPhase + 1;

    CurrentPhase = SamePhase;
    AfterPoll = [](Phase p, int frames) {
        DriveInput(p, frames);
    };
    SetTargetFPS(60);
    InitWindow(screenWidth, screenHeight, "Zephlit");
    SetWindowState(FLAG_WINDOW_ALWAYS_RUN);

    SameResize(screenWidth, screenHeight);
    SetWindowTitle("Zephlit Logo Screen");
    phase = phaseSplash;
    for (int i = 0; i < splashFrames; i++)
        SameSplashFrame();

    SameResize(screenWidth, screenHeight);
    SetWindowTitle("Zephlit Main Menu");
    Texture2D picture = LoadTexture("Assets/birddrawing.png");
    phase = phaseMenu;
    for (int i = 0; i < menuFrames; i++)
        SameMenuFrame(picture);

    SameResize(GamescreenWidth, GamescreenHeight);
    SetWindowTitle("Zephlit");
    phase = phasePlay;
    for (int i = 0; i < playFrames; i++)
    {
        SameFall();
        SamePlayFrame();
    }

    // The frame that sees ESC still moves the bird before it draws the pause box.
    phase = phasePause;
    SameFall();
    for (int i = 0; i < pauseFrames; i++)
        SamePauseFrame();

    UnloadTexture(picture);
    CloseWindow();
    return 0;
}
