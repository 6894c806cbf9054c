// The same-frame loop: the benchmarked game's frames, scene by scene and frame by frame, drawn
// with the very raylib calls and arguments the game makes, written out as literal numbers, with
// none of the game's objects or logic. The driven game shows "Game Start" under the pointer on
// the menu, its bird falls from the middle of the play area without a jump, and it pauses after
// so many frames of play; this loop replays exactly that. The benchmark's pixel check compares
// its frames with the game's, so a change to what the game draws shows up there first.

#include "drive.h"
#include "frames.h"

#include <raylib.h>
#include <rlgl.h>

namespace
{
const int splashFrames = 120;

Phase phase = phaseSplash;

Phase SamePhase()
{
    return phase;
}

// What the game's window code does on every scene change: the new size at once, with the
// viewport and projection to match.
void Resize(int width, int height)
{
    SetWindowSize(width, height);
    rlViewport(0, 0, width, height);
    rlMatrixMode(RL_PROJECTION);
    rlLoadIdentity();
    rlOrtho(0, width, height, 0, 0.0f, 1.0f);
    rlMatrixMode(RL_MODELVIEW);
    rlLoadIdentity();
}

void SplashFrame()
{
    BeginDrawing();
    ClearBackground(DARKBLUE);
    DrawText("Zephlit Game!", 240, 185, 40, DARKBROWN);
    EndDrawing();
}

void MenuFrame(Texture2D picture)
{
    BeginDrawing();
    ClearBackground(BLACK);
    DrawText("Zephlit Menu!", 240, 185, 40, DARKBROWN);
    DrawTexture(picture, 400, 80, WHITE);
    DrawRectangle(600, 250, 180, 40, DARKGREEN);
    DrawText("Game Start", 633, 260, 20, DARKBROWN);
    DrawRectangleLinesEx(Rectangle{ 600.0f, 250.0f, 180.0f, 40.0f }, 6.0f, Fade(BLACK, 0.3f));
    DrawRectangle(600, 310, 180, 40, DARKGREEN);
    DrawText("Score Board", 625, 320, 20, DARKBROWN);
    DrawRectangle(600, 370, 180, 40, DARKGREEN);
    DrawText("Exit Game", 642, 380, 20, DARKBROWN);
    EndDrawing();
}

// The bird falls by a speed that grows by 0.2 each frame and rests on the floor of the 900-pixel
// play area; it is drawn as a 40-pixel square 20 pixels in from the left.
float birdY = 450.0f, birdSpeed = 0.0f;

void Fall()
{
    birdSpeed = birdSpeed + 0.2f;
    birdY = birdY + birdSpeed;
    if (birdY - 20.0f <= 0) birdY = 20.0f;
    if (birdY + 20.0f >= 900.0f) birdY = 880.0f;
}

void PlayFrame()
{
    BeginDrawing();
    ClearBackground(BLACK);
    DrawText("Pause : Press ESC", 1000, 20, 20, DARKGRAY);
    DrawRectangle(20, (int)(birdY - 20.0f), 40, 40, DARKGREEN);
    EndDrawing();
}

void PauseFrame()
{
    BeginDrawing();
    ClearBackground(BLACK);
    DrawRectangle(420, 390, 360, 120, DARKBROWN);
    DrawText("Press Arrow Up  if you continue", 440, 430, 20, MAGENTA);
    DrawText("Press ESC to Exit Game", 440, 460, 20, MAGENTA);
    DrawRectangle(20, (int)(birdY - 20.0f), 40, 40, DARKGREEN);
    EndDrawing();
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
    InitWindow(800, 450, "Zephlit");
    SetWindowState(FLAG_WINDOW_ALWAYS_RUN);

    Resize(800, 450);
    SetWindowTitle("Zephlit Logo Screen");
    phase = phaseSplash;
    for (int i = 0; i < splashFrames; i++)
        SplashFrame();

    Resize(800, 450);
    SetWindowTitle("Zephlit Main Menu");
    Texture2D picture = LoadTexture("Assets/birddrawing.png");
    phase = phaseMenu;
    for (int i = 0; i < menuFrames; i++)
        MenuFrame(picture);

    Resize(1200, 900);
    SetWindowTitle("Zephlit");
    phase = phasePlay;
    for (int i = 0; i < playFrames; i++)
    {
        Fall();
        PlayFrame();
    }

    // The frame that sees ESC still moves the bird before it draws the pause box.
    phase = phasePause;
    Fall();
    for (int i = 0; i < pauseFrames; i++)
        PauseFrame();

    UnloadTexture(picture);
    CloseWindow();
    return 0;
}
