#include "edge/touch_input.h"

#include "edge/given_input.h"
#include "platform/input.h"

#include <raylib.h>

static const float offWindow = -1.0f;

// The pointer was last put by a finger, so it leaves when the fingers do.
static bool pointerByFinger = false;

void PlayTouchAsKeysAndPointer()
{
    const Touches touches = TakeTouches();
    if (touches.tapped)
    {
        GivePointer(touches.tap[0], touches.tap[1]);
        GiveClick();
        GiveKeyPress(KEY_UP);
        pointerByFinger = true;
    }
    else if (touches.fingers > 0)
    {
        GivePointer(touches.finger[0], touches.finger[1]);
        pointerByFinger = true;
    }
    else if (pointerByFinger)
    {
        GivePointer(offWindow, offWindow);
        pointerByFinger = false;
    }
    if (touches.escapes > 0) GiveKeyPress(KEY_ESCAPE);
}
