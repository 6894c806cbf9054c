#pragma once

#define ZEPHLIT_HEADER_ROOM ZEPHLIT_ROOM_GAME
#include "rooms/room.h"

#include <raylib.h>

#include <string>

// A push button with a centred label. It only reports whether the pointer is over it; its owner
// combines that with the mouse button.
class GUI
{
public:
    void Init(int button_x, int button_y, int button_width, int button_height, std::string button_title);
    void Update();
    void Draw();
    bool GetChecked();

private:
    int x;
    int y;
    int width;
    int height;
    std::string title;
    bool isChecked = false;
    Rectangle rect;
};
