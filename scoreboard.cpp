/*
 * Runs one screen frame by frame: Init sizes the window and places the button, then each Tick
 * updates before it draws, sharing the file's static button.
 */
#include "scoreboard.h"

#include "config.h"
#include "edge/window.h"
#include "gui.h"

#include <raylib.h>

static SceneManager *boardManager = SceneManager::GetInstance();
static GUI backButton;

void ScoreBoard::Init(int width, int height, std::string title)
{
    ResizeWindow(width, height);
    SetWindowTitle(title.c_str());
    // Measured after the resize: a screen of 800x450 puts the button at (600, 370).
    backButton.Init(GetScreenWidth() - 200, GetScreenHeight() - 80, 180, 40, "Back");
}

void ScoreBoard::Tick()
{
    BeginDrawing();
    Update();
    Draw();
    ShowFrameAndTakeInput();
}

void ScoreBoard::Update()
{
    backButton.Update();
    bool backClicked = IsMouseButtonPressed(MOUSE_BUTTON_LEFT) && backButton.GetChecked();
    // Tick still draws and shows this frame after the scene changes.
    if (backClicked || IsKeyPressed(KEY_ESCAPE)) boardManager->scene = Scene::titleMenu;
}

void ScoreBoard::Draw()
{
    int sw = GetScreenWidth();
    int sh = GetScreenHeight();
    ClearBackground(BLACK);
    DrawText("Score Board", sw / 2 - 160, sh / 2 - 40, 40, DARKBROWN);
    DrawText("No scores yet", sw / 2 - 160, sh / 2 + 20, 20, DARKGRAY);
    backButton.Draw();
}
