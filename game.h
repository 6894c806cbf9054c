#pragma once

#define ZEPHLIT_HEADER_ROOM ZEPHLIT_ROOM_GAME
#include "rooms/room.h"

#include <string>

enum class Gamestate : int
{
    pause = 0,
    game = 1,
};

// The play scene: the bird under gravity, jumps on Up, and a pause screen on ESC from which Up
// resumes and a second ESC ends the program. Its state lives in the game module.
class Game
{
public:
    void Init(int width, int height, std::string title);
    void Tick();

private:
    void Update();
    void Draw();
};
