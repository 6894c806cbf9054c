#include "edge/menu_keys.h"

#include "edge/given_input.h"
#include "edge/shown_buttons.h"

#include <raylib.h>

// What the keys of the frame just drawn ask of its buttons.
enum class Asked
{
    nothing,
    next,
    previous,
    press,
};
static Asked asked = Asked::nothing;

static bool Held(int left, int right)
{
    return IsKeyDown(left) || IsKeyDown(right);
}

// A player's press, not one the game gave itself (a tap is Up as well as a click).
static bool Pressed(int key)
{
    return IsKeyPressed(key) && !KeyGiven(key);
}

// A step key held down steps again at the system's key repeat, as in its own menus.
static bool Stepped(int key)
{
    return Pressed(key) || IsKeyPressedRepeat(key);
}

void ReadMenuKeys()
{
    bool shift = Held(KEY_LEFT_SHIFT, KEY_RIGHT_SHIFT);
    bool tab = Stepped(KEY_TAB);
    asked = Asked::nothing;
    if (Stepped(KEY_DOWN) || (tab && !shift))
        asked = Asked::next;
    else if (Stepped(KEY_UP) || (tab && shift))
        asked = Asked::previous;
    else if (!Held(KEY_LEFT_ALT, KEY_RIGHT_ALT) &&
             (Pressed(KEY_ENTER) || Pressed(KEY_KP_ENTER) || Pressed(KEY_SPACE)))
        asked = Asked::press;
}

void PlayKeysOnButtons()
{
    if (!ButtonsShown()) return;
    switch (asked)
    {
    case Asked::nothing: break;
    case Asked::next: StepOutline(1, 0); break;
    case Asked::previous: StepOutline(-1, 0); break;
    case Asked::press: PressOutlinedButton(); break;
    }
    asked = Asked::nothing;
}
