#include "logo.h"

#include "edge/window.h"

#include <raylib.h>

void Logo::Init(int width, int height, std::string title, int maxTimer)
{
    ResizeWindow(width, height);
    SetWindowTitle(title.c_str());
    timer = 0;
    MaxTimer = maxTimer;
}

void Logo::Tick()
{
    BeginDrawing();
    Update();
    Draw();
    ShowFrameAndTakeInput();
}

void Logo::Update()
{
    timer++;
}

void Logo::Draw()
{
    ClearBackground(DARKBLUE);
    // Placed at a fixed offset from the centre, not centred on its own width.
    DrawText("Zephlit Game!", GetScreenWidth() / 2 - 160, GetScreenHeight() / 2 - 40, 40, DARKBROWN);
}
