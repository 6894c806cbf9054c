#include "edge/gamepad.h"

#include "edge/given_input.h"
#include "edge/presentation.h"
#include "gui.h"

#include <raylib.h>

#include <vector>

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

static std::vector<Rectangle> buttons;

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

// The button the pointer is over, or -1.
static int ButtonUnderPointer()
{
    Vector2 pointer = GetMousePosition();
    for (size_t i = 0; i < buttons.size(); i++)
        if (PointOnButton(pointer, buttons[i])) return (int)i;
    return -1;
}

// On a screen of buttons: up and down step the pointer from button to button, round at the
// ends; A clicks the button under the pointer, or first points at the top one.
static void PlayOnButtons(const PadPresses &presses)
{
    int count = (int)buttons.size();
    int at = ButtonUnderPointer();
    int to = at;
    if (presses.up) to = at < 0 ? count - 1 : (at + count - 1) % count;
    if (presses.down) to = at < 0 ? 0 : (at + 1) % count;
    if (presses.confirm && to < 0) to = 0;
    if (to != at)
    {
        // The pointer moves in window points, which a scaled picture maps back to game pixels.
        Vector2 centre = WindowPointAt(
            Vector2{ buttons[to].x + buttons[to].width / 2, buttons[to].y + buttons[to].height / 2 });
        GivePointer(centre.x, centre.y);
    }
    else if (presses.confirm)
        GiveClick();
}

void PlayPadsAsKeysAndPointer()
{
    TakeShownButtons(buttons);
    PadPresses presses = ReadPads();
    if (!buttons.empty())
        PlayOnButtons(presses);
    else if (presses.up || presses.confirm)
        GiveKeyPress(KEY_UP);
    if (presses.back) GiveKeyPress(KEY_ESCAPE);
}
