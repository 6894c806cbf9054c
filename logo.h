#pragma once

#define ZEPHLIT_HEADER_ROOM ZEPHLIT_ROOM_GAME
#include "rooms/room.h"

#include <string>

// The splash screen: a caption on blue, shown for a fixed number of frames.
class Logo
{
public:
    int timer;    // frames drawn since entry
    int MaxTimer; // frames to show; the main loop compares the two

    void Init(int width, int height, std::string title, int maxTimer);
    void Tick();

private:
    void Update();
    void Draw();
};
