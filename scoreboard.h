#pragma once

#define ZEPHLIT_HEADER_ROOM ZEPHLIT_ROOM_GAME
#include "rooms/room.h"

#include <string>

// The score board: a heading, a note that there are no scores yet, and a "Back" button. "Back"
// or ESC returns to the title menu. Its state lives in the scoreboard module.
class ScoreBoard
{
public:
    void Init(int width, int height, std::string title);
    void Tick();

private:
    void Update();
    void Draw();
};
