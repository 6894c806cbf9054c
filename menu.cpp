/*
 * Runs the title menu: Init sizes the window and lays the buttons out, then each Tick tests them,
 * acts on a press and paints. A choice leaves only as a write to the shared SceneManager, which
 * the main loop reads once Tick has returned. Buttons and picture are file statics.
 */
#include "menu.h"

#include "config.h"
#include "edge/window.h"
#include "gui.h"

#include <raylib.h>

static SceneManager *menuManager = SceneManager::GetInstance();
static GUI button[3]; // "Game Start", "Score Board", "Exit Game"
static Texture2D birdImage;

static const char *const picturePath = "Assets/birddrawing.png";
static const int buttonWidth = 180;
static const int buttonHeight = 40;
static const int pictureTop = 80;

Menu::Menu() {}

Menu::~Menu()
{
    UnloadTexture(birdImage);
}

void Menu::Init(int width, int height, std::string title)
{
    // Resized before the size is queried, because the buttons are placed from the right and bottom
    // edges.
    ResizeWindow(width, height);
    SetWindowTitle(title.c_str());

    int sw = GetScreenWidth();
    int sh = GetScreenHeight();
    // Tops 60 apart with a height of 40 leave 20 pixels between buttons, so their boxes never
    // overlap.
    button[0].Init(sw - 200, sh - 200, buttonWidth, buttonHeight, "Game Start");
    button[1].Init(sw - 200, sh - 140, buttonWidth, buttonHeight, "Score Board");
    button[2].Init(sw - 200, sh - 80, buttonWidth, buttonHeight, "Exit Game");

    // The menu is entered again after the score board; the picture already held is kept.
    if (birdImage.id == 0) birdImage = LoadTexture(picturePath);
}

void Menu::Tick()
{
    BeginDrawing();
    Update();
    Draw();
    ShowFrameAndTakeInput();
}

void Menu::Update()
{
    for (GUI &b : button)
        b.Update();

    // The press acts, not the release; the three tests are independent.
    bool pressed = IsMouseButtonPressed(MOUSE_BUTTON_LEFT);
    // Only notes the choice: this frame is still drawn in full, and the next pass of the main loop
    // enters the new scene.
    if (pressed && button[0].GetChecked()) menuManager->scene = Scene::game;
    if (pressed && button[1].GetChecked()) menuManager->scene = Scene::scoreScene;
    if (pressed && button[2].GetChecked()) menuManager->gameExit = true;
}

void Menu::Draw()
{
    int sw = GetScreenWidth();
    int sh = GetScreenHeight();
    ClearBackground(BLACK);
    DrawText("Zephlit Menu!", sw / 2 - 160, sh / 2 - 40, 40, DARKBROWN);
    DrawTexture(birdImage, sw / 2, pictureTop, WHITE);
    for (GUI &b : button)
        b.Draw();
}
