#include "edge/gamepad.h"

#include "edge/given_input.h"
#include "edge/shown_buttons.h"

#include <raylib.h>

// raylib's own number of pad slots (MAX_GAMEPADS in rcore.c).
static const int padSlots = 4;
// A stick pushed past this far counts as the d-pad, and lets go again once back under
// `stickReleased`: a stick held near one threshold would otherwise press over and over.
static const float stickPushed = 0.5f;
static const float stickReleased = 0.3f;

// What one pad holds down, as the game's inputs.
struct PadHeld
{
    bool up = false;
    bool down = false;
    bool confirm = false; // A
    bool back = false;    // B or Start
    bool stickUp = false;
    bool stickDown = false;
};

// Inputs that went down on some pad since the last poll.
struct PadPresses
{
    bool up = false;
    bool down = false;
    bool confirm = false;
    bool back = false;
};

static PadHeld held[padSlots];

// The presses since the last poll, of every pad there is. A pad that is gone holds nothing.
static PadPresses ReadPads()
{
    PadPresses presses;
    for (int pad = 0; pad < padSlots; pad++)
    {
        PadHeld was = held[pad];
        PadHeld now;
        if (IsGamepadAvailable(pad))
        {
            float y = GetGamepadAxisMovement(pad, GAMEPAD_AXIS_LEFT_Y);
            now.stickUp = y < -(was.stickUp ? stickReleased : stickPushed);
            now.stickDown = y > (was.stickDown ? stickReleased : stickPushed);
            now.up = IsGamepadButtonDown(pad, GAMEPAD_BUTTON_LEFT_FACE_UP) || now.stickUp;
            now.down = IsGamepadButtonDown(pad, GAMEPAD_BUTTON_LEFT_FACE_DOWN) || now.stickDown;
            now.confirm = IsGamepadButtonDown(pad, GAMEPAD_BUTTON_RIGHT_FACE_DOWN);
            now.back = IsGamepadButtonDown(pad, GAMEPAD_BUTTON_RIGHT_FACE_RIGHT) ||
                       IsGamepadButtonDown(pad, GAMEPAD_BUTTON_MIDDLE_RIGHT);
        }
        presses.up |= now.up && !was.up;
        presses.down |= now.down && !was.down;
        presses.confirm |= now.confirm && !was.confirm;
        presses.back |= now.back && !was.back;
        held[pad] = now;
    }
    return presses;
}

// On a screen of buttons: up and down step the outline from button to button, round at the
// ends, from nowhere down to the top one and up to the bottom one; A presses the outlined
// button, or first outlines the top one.
static void PlayOnButtons(const PadPresses &presses)
{
    int at = OutlinedButton();
    if (presses.down)
        StepOutline(1, 0);
    else if (presses.up)
        StepOutline(-1, lastButton);
    else if (presses.confirm && at < 0)
        StepOutline(1, 0);
    if (presses.confirm && at >= 0 && OutlinedButton() == at) PressOutlinedButton();
}

void PlayPadsAsKeysAndPointer()
{
    PadPresses presses = ReadPads();
    if (ButtonsShown())
        PlayOnButtons(presses);
    else if (presses.up || presses.confirm)
        GiveKeyPress(KEY_UP);
    if (presses.back) GiveKeyPress(KEY_ESCAPE);
}
