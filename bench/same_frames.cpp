/*
 * Draws each scene's frame as a fixed run of raylib calls between BeginDrawing and EndDrawing. The
 * bird's height and speed are the only state kept here: SameFall advances them, and the play and
 * pause frames read just the height. A caller therefore runs SameFall before each play frame that
 * should show the bird moved.
 */
#include "same_frames.h"

#include <rlgl.h>

namespace
{
// The bird falls by a speed that grows by 0.2 each frame and rests on the floor of the 900-pixel
// play area; it is drawn as a 40-pixel square 20 pixels in from the left.
float birdY = 450.0f, birdSpeed = 0.0f;
} // namespace

void SameResize(int width, int height)
{
    SetWindowSize(width, height);
    rlViewport(0, 0, width, height);
    rlMatrixMode(RL_PROJECTION);
    rlLoadIdentity();
    // Bottom is the height and top is 0, so y grows downwards from the top left corner, one unit
    // to a pixel.
    rlOrtho(0, width, height, 0, 0.0f, 1.0f);
    rlMatrixMode(RL_MODELVIEW);
    rlLoadIdentity();
}

void SameSplashFrame()
{
    BeginDrawing();
    ClearBackground(DARKBLUE);
    DrawText("Zephlit Game!", 240, 185, 40, DARKBROWN);
    EndDrawing();
}

void SameMenuFrame(Texture2D picture)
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

void SameFall()
{
    // The speed grows before the move: from 450 the first call gives 450.2, the second 450.6.
    birdSpeed = birdSpeed + 0.2f;
    birdY = birdY + birdSpeed;
    if (birdY - 20.0f <= 0) birdY = 20.0f;
    // Only the height is held at 880; the speed keeps growing, so later calls land here again.
    if (birdY + 20.0f >= 900.0f) birdY = 880.0f;
}

void SamePlayFrame()
{
    BeginDrawing();
    ClearBackground(BLACK);
    DrawText("Pause : Press ESC", 1000, 20, 20, DARKGRAY);
    DrawRectangle(20, (int)(birdY - 20.0f), 40, 40, DARKGREEN);
    EndDrawing();
}

void SamePauseFrame()
{
    BeginDrawing();
    ClearBackground(BLACK);
    DrawRectangle(420, 390, 360, 120, DARKBROWN);
    DrawText("Press Arrow Up  if you continue", 440, 430, 20, MAGENTA);
    DrawText("Press ESC to Exit Game", 440, 460, 20, MAGENTA);
    DrawRectangle(20, (int)(birdY - 20.0f), 40, 40, DARKGREEN);
    EndDrawing();
}
