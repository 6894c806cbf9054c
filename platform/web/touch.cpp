// Touch in the browser. The page (shell.html) keeps the canvas's touches away from raylib and
// emscripten's GLFW, which round them to whole CSS pixels, leave the pointer (and a button's
// outline) where the last finger was, and make a second finger the right mouse button. It queues
// them instead, in canvas pixels with their fractions, and the game takes one position per frame
// from here (touch.js), which the edge turns into keys and the pointer (edge/touch_input.cpp).

#include "platform/input.h"

// touch.js
extern "C" int zephlitTakeTouch(float *tap, float *finger, int *fingers, int *escapes);

Touches TakeTouches()
{
    Touches touches;
    float tap[2], finger[2];
    touches.tapped = zephlitTakeTouch(tap, finger, &touches.fingers, &touches.escapes) != 0;
    if (touches.tapped)
    {
        touches.tapX = tap[0];
        touches.tapY = tap[1];
    }
    if (touches.fingers > 0)
    {
        touches.fingerX = finger[0];
        touches.fingerY = finger[1];
    }
    return touches;
}
