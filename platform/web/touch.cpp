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
    touches.tapped = zephlitTakeTouch(touches.tap, touches.finger, &touches.fingers, &touches.escapes) != 0;
    return touches;
}
