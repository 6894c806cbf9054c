#pragma once

#define ZEPHLIT_HEADER_ROOM ZEPHLIT_ROOM_GAME
#include "rooms/room.h"

#include <raylib.h>

// The player's square. It falls under a gravity added every frame, jumps on request and stays
// between the top and bottom edges of the screen. All motion is counted per frame.
class Bird
{
public:
    void Init();
    void Update();
    void Jump();
    void Draw();

private:
    void CheckCollision();

    Vector2 pos;            // centre; y grows downward
    float downSpeed = 0.0f; // pixels per frame, positive moves down
    float jumpSpeed = 6.0f;
    float halfLength = 20.0f;
};
