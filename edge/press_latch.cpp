#include "edge/press_latch.h"

#include <raylib.h>

// What a frame sees is raylib's own state: the keys and buttons as its last poll began (its
// "previous" state) and as the events since have left them. A key changed this frame where the
// two differ, which IsKeyPressed and IsKeyReleased tell.

static GLFWwindow *window = nullptr;
static LatchedHandlers behind = { nullptr, nullptr, nullptr };

struct KeyEvent
{
    int key, scancode, action, mods;
};

// The pointer's events stay in one line, so that a button goes down where the pointer was.
struct PointerEvent
{
    bool isMove;
    int button, action, mods; // a button's event
    double x, y;              // a move
};

// Events waiting for a later frame, in their order. A line holds far more than a hand presses in
// a few frames; should one fill all the same, what comes next goes on at once rather than lost.
template <typename Event> struct Line
{
    static const int capacity = 32;
    Event events[capacity];
    int count = 0;

    bool Full() const { return count == capacity; }
    void Add(const Event &event) { events[count++] = event; }
};

static Line<KeyEvent> keysWaiting;
static Line<PointerEvent> pointerWaiting;

// Keys raylib keeps a state for; others go straight through.
static bool Tracked(int key)
{
    return key > 0 && key < 512;
}

static bool KeyChangedThisFrame(int key)
{
    return IsKeyPressed(key) || IsKeyReleased(key);
}

// Whether handing the event on now would change the key a second time in this frame.
static bool KeyMustWait(const KeyEvent &event)
{
    if (!Tracked(event.key) || event.action == GLFW_REPEAT) return false;
    bool wouldChange = (event.action == GLFW_PRESS) != IsKeyDown(event.key);
    return wouldChange && KeyChangedThisFrame(event.key);
}

// Whether one of the first `count` keys waiting is `key`.
static bool KeyIsAmong(int key, int count)
{
    for (int i = 0; i < count; i++)
        if (keysWaiting.events[i].key == key) return true;
    return false;
}

static void PassKey(const KeyEvent &event)
{
    if (behind.key != nullptr) behind.key(window, event.key, event.scancode, event.action, event.mods);
}

static void LatchKey(GLFWwindow *, int key, int scancode, int action, int mods)
{
    KeyEvent event{ key, scancode, action, mods };
    if (Tracked(key) && !keysWaiting.Full() && (KeyIsAmong(key, keysWaiting.count) || KeyMustWait(event)))
        keysWaiting.Add(event);
    else
        PassKey(event);
}

// raylib's buttons run from MOUSE_BUTTON_LEFT to MOUSE_BUTTON_BACK.
static const int mouseButtons = MOUSE_BUTTON_BACK + 1;

static bool ButtonChangedThisFrame(int button)
{
    return IsMouseButtonPressed(button) || IsMouseButtonReleased(button);
}

static bool AnyButtonPressedThisFrame()
{
    for (int button = 0; button < mouseButtons; button++)
        if (IsMouseButtonPressed(button)) return true;
    return false;
}

static bool PointerMustWait(const PointerEvent &event)
{
    // A move after a press in the same frame would carry the press away from where it was made.
    if (event.isMove) return AnyButtonPressedThisFrame();
    if (event.button < 0 || event.button >= mouseButtons) return false;
    bool wouldChange = (event.action == GLFW_PRESS) != IsMouseButtonDown(event.button);
    return wouldChange && ButtonChangedThisFrame(event.button);
}

static void PassPointer(const PointerEvent &event)
{
    if (event.isMove)
    {
        if (behind.pointer != nullptr) behind.pointer(window, event.x, event.y);
    }
    else if (behind.button != nullptr)
        behind.button(window, event.button, event.action, event.mods);
}

static void WaitInLine(const PointerEvent &event)
{
    // Moves in a row are one move: only the last place matters.
    Line<PointerEvent> &line = pointerWaiting;
    if (event.isMove && line.count > 0 && line.events[line.count - 1].isMove)
        line.events[line.count - 1] = event;
    else if (!line.Full())
        line.Add(event);
    else
        PassPointer(event);
}

static void LatchPointer(const PointerEvent &event)
{
    if (pointerWaiting.count > 0 || PointerMustWait(event))
        WaitInLine(event);
    else
        PassPointer(event);
}

static void LatchButton(GLFWwindow *, int button, int action, int mods)
{
    LatchPointer(PointerEvent{ false, button, action, mods, 0.0, 0.0 });
}

static void LatchMove(GLFWwindow *, double x, double y)
{
    LatchPointer(PointerEvent{ true, 0, 0, 0, x, y });
}

void InstallPressLatch()
{
    window = glfwGetCurrentContext();
    if (window == nullptr) return;
    behind.key = glfwSetKeyCallback(window, LatchKey);
    behind.button = glfwSetMouseButtonCallback(window, LatchButton);
    behind.pointer = glfwSetCursorPosCallback(window, LatchMove);
}

void PassHeldBackInput()
{
    // Keys wait each behind the earlier changes of the same key only.
    int kept = 0;
    for (int i = 0; i < keysWaiting.count; i++)
    {
        const KeyEvent event = keysWaiting.events[i];
        if (KeyIsAmong(event.key, kept) || KeyMustWait(event))
            keysWaiting.events[kept++] = event;
        else
            PassKey(event);
    }
    keysWaiting.count = kept;

    int passed = 0;
    while (passed < pointerWaiting.count && !PointerMustWait(pointerWaiting.events[passed]))
        PassPointer(pointerWaiting.events[passed++]);
    for (int i = passed; i < pointerWaiting.count; i++)
        pointerWaiting.events[i - passed] = pointerWaiting.events[i];
    pointerWaiting.count -= passed;
}

LatchedHandlers HandlersBehindLatch()
{
    return behind;
}
