// Touch in the browser. The page (shell.html) keeps the canvas's touches away from raylib and
// emscripten's GLFW, which round them to whole CSS pixels, leave the pointer (and a button's
// outline) where the last finger was, and make a second finger the right mouse button. It queues
// them instead, in canvas pixels with their fractions, and the game takes one position per frame
// from here (touch.js).
//
// A tap is a left click at the finger and the Up key at once, each held across one frame: the
// menu and the score board read the click, play and the pause screen read Up, and no screen
// needs to know where either came from. While a finger rests the pointer follows it; once the
// last one is lifted the pointer leaves the canvas, so no outline stays behind. A press of the
// page's play control is an ESC.

#include "platform/web/after_wait.h"

#include "edge/given_input.h"

#include <raylib.h>

// touch.js
extern "C" int zephlitTakeTouch(float *tap, float *finger, int *fingers, int *escapes);

static const float offCanvas = -1.0f;

// The pointer was last put by a finger, so it leaves when the fingers do.
static bool pointerByFinger = false;

void PlayTouchAsKeysAndPointer()
{
    float tap[2], finger[2];
    int fingers = 0, escapes = 0;
    if (zephlitTakeTouch(tap, finger, &fingers, &escapes))
    {
        GivePointer(tap[0], tap[1]);
        GiveClick();
        GiveKeyPress(KEY_UP);
        pointerByFinger = true;
    }
    else if (fingers > 0)
    {
        GivePointer(finger[0], finger[1]);
        pointerByFinger = true;
    }
    else if (pointerByFinger)
    {
        GivePointer(offCanvas, offCanvas);
        pointerByFinger = false;
    }
    if (escapes > 0) GiveKeyPress(KEY_ESCAPE);
}
