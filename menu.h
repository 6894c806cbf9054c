#pragma once

#define ZEPHLIT_HEADER_ROOM ZEPHLIT_ROOM_GAME
#include "rooms/room.h"

#include <string>

// The title menu: caption, the bird picture and three push buttons. The scene's state lives in
// the menu module; the destructor releases the picture, so `main` destroys the menu before it
// closes the window.
class Menu
{
public:
    Menu();
    ~Menu();

    void Init(int width, int height, std::string title);
    void Tick();

private:
    void Update();
    void Draw();
};
