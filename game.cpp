#include "game.h"

#include "bird.h"
#include "config.h"
#include "edge/window.h"

#include <raylib.h>

static Bird bird;
static Gamestate gamestate; // pause, the zero value, until Init
static SceneManager *Manager = SceneManager::GetInstance();

static const int textSize = 20;

void Game::Init(int width, int height, std::string title)
{
    ResizeWindow(width, height);
    SetWindowTitle(title.c_str());
    gamestate = Gamestate::game;
    bird.Init();
}

void Game::Tick()
{
    BeginDrawing();
    Update();
    Draw();
    PlayShown(gamestate == Gamestate::pause);
    ShowFrameAndTakeInput();
}

void Game::Update()
{
    if (gamestate == Gamestate::game)
    {
        // The library's exit key only raises a close request, which the game never reads;
        // moving it off ESC keeps ESC for the pause screen alone.
        SetExitKey(KEY_F9);
        bird.Update();
        if (IsKeyPressed(KEY_UP)) bird.Jump();
        if (IsKeyPressed(KEY_ESCAPE)) gamestate = Gamestate::pause;
    }
    else
    {
        // Up and ESC in one frame: resuming wins and ESC is ignored.
        if (IsKeyPressed(KEY_UP)) gamestate = Gamestate::game;
        if (gamestate == Gamestate::pause && IsKeyPressed(KEY_ESCAPE)) Manager->gameExit = true;
    }
}

void Game::Draw()
{
    int sw = GetScreenWidth();
    int sh = GetScreenHeight();
    ClearBackground(BLACK);
    if (gamestate == Gamestate::game)
    {
        DrawText("Pause : Press ESC", sw - 200, 20, textSize, DARKGRAY);
    }
    else
    {
        DrawRectangle(sw / 2 - 180, sh / 2 - 60, 360, 120, DARKBROWN);
        DrawText("Press Arrow Up  if you continue", sw / 2 - 160, sh / 2 - 20, textSize, MAGENTA);
        DrawText("Press ESC to Exit Game", sw / 2 - 160, sh / 2 + 10, textSize, MAGENTA);
    }
    // The bird goes last, over the hint and the pause box.
    bird.Draw();
}
