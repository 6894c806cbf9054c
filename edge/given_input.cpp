#include "edge/given_input.h"

#include "edge/press_latch.h"

#include <GLFW/glfw3.h>
#include <raylib.h>

#include <vector>

// NOTE: raylib 6.0 has no call that gives it a key press or a click from outside; its
// automation events write its state directly but log every event. Given input goes through
// raylib's own handlers for the window's key, button and cursor events instead, the way the
// windowing system's events reach it (the key handler is the capture keys', which passes every
// other key on to raylib's). It enters behind the press latch: it is paced a press a frame
// already, and a press given right after a poll is meant for the very next frame.
static GLFWwindow *window = nullptr;
static GLFWkeyfun keyHandler = nullptr;
static GLFWmousebuttonfun buttonHandler = nullptr;
static GLFWcursorposfun cursorHandler = nullptr;

static std::vector<int> keysGiven;
static bool clickGiven = false;

static bool FindHandlers()
{
    if (window != nullptr) return true;
    window = glfwGetCurrentContext();
    if (window == nullptr) return false;
    LatchedHandlers handlers = HandlersBehindLatch();
    keyHandler = handlers.key;
    buttonHandler = handlers.button;
    cursorHandler = handlers.pointer;
    return true;
}

void GiveKeyPress(int key)
{
    if (!FindHandlers() || keyHandler == nullptr) return;
    keyHandler(window, key, 0, GLFW_PRESS, 0);
    keysGiven.push_back(key);
}

void GiveClick()
{
    if (!FindHandlers() || buttonHandler == nullptr) return;
    buttonHandler(window, GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
    clickGiven = true;
}

void GivePointer(float x, float y)
{
    if (!FindHandlers() || cursorHandler == nullptr) return;
    cursorHandler(window, x, y);
}

bool KeyGiven(int key)
{
    for (int given : keysGiven)
        if (given == key) return true;
    return false;
}

void EndGivenPresses()
{
    for (int key : keysGiven)
        keyHandler(window, key, 0, GLFW_RELEASE, 0);
    keysGiven.clear();
    if (clickGiven) buttonHandler(window, GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0);
    clickGiven = false;
}
