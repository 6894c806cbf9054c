// The desktop's input all comes through GLFW to raylib, and its window shows the game's frame
// alone.

#include "platform/input.h"

Touches TakeTouches()
{
    return Touches{};
}

void ShowPlayControl(bool, bool) {}
