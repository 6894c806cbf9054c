#include "gamepad.h"

#include "gui.h"

#include <GLFW/glfw3.h>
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

// NOTE: raylib 6.0 has no call that gives it a key press or a click from outside; its
// automation events write its state directly but log every event. The pads' input goes
// through raylib's own handlers for the window's key, button and cursor events instead, the
// way the windowing system's own events reach it (the key handler is the capture keys', which
// passes every other key on to raylib's).
static GLFWwindow *window = nullptr;
static GLFWkeyfun keyHandler = nullptr;
static GLFWmousebuttonfun buttonHandler = nullptr;
static GLFWcursorposfun cursorHandler = nullptr;

// What the pads gave in the last frame, let go of after this poll.
static std::vector<int> keysGiven;
static bool clickGiven = false;
static std::vector<Rectangle> buttons;

static bool FindHandlers()
{
    if (window != nullptr) return true;
    window = glfwGetCurrentContext();
    if (window == nullptr) return false;
    // Each setter returns the handler it replaces; the same one goes straight back.
    keyHandler = glfwSetKeyCallback(window, nullptr);
    glfwSetKeyCallback(window, keyHandler);
    buttonHandler = glfwSetMouseButtonCallback(window, nullptr);
    glfwSetMouseButtonCallback(window, buttonHandler);
    cursorHandler = glfwSetCursorPosCallback(window, nullptr);
    glfwSetCursorPosCallback(window, cursorHandler);
    return true;
}

static void GiveKey(int key)
{
    if (keyHandler != nullptr) keyHandler(window, key, 0, GLFW_PRESS, 0);
    keysGiven.push_back(key);
}

static void Click()
{
    if (buttonHandler != nullptr) buttonHandler(window, GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
    clickGiven = true;
}

static void PointAt(const Rectangle &button)
{
    if (cursorHandler == nullptr) return;
    cursorHandler(window, button.x + button.width / 2, button.y + button.height / 2);
}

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
    {
        const Rectangle &b = buttons[i];
        if (pointer.x >= b.x && pointer.x <= b.x + b.width && pointer.y >= b.y && pointer.y <= b.y + b.height)
            return (int)i;
    }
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
        PointAt(buttons[to]);
    else if (presses.confirm)
        Click();
}

void PlayPadsAsKeysAndPointer()
{
    if (!FindHandlers()) return;

    // Last frame's key presses and click end now, after the frame that saw them.
    for (int key : keysGiven)
        if (keyHandler != nullptr) keyHandler(window, key, 0, GLFW_RELEASE, 0);
    keysGiven.clear();
    if (clickGiven && buttonHandler != nullptr)
        buttonHandler(window, GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0);
    clickGiven = false;

    TakeShownButtons(buttons);
    PadPresses presses = ReadPads();
    if (!buttons.empty())
        PlayOnButtons(presses);
    else if (presses.up || presses.confirm)
        GiveKey(KEY_UP);
    if (presses.back) GiveKey(KEY_ESCAPE);
}
