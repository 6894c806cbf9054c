#include "edge/menu_keys.h"

#include "edge/shown_buttons.h"

#include <raylib.h>

static bool Held(int left, int right)
{
    return IsKeyDown(left) || IsKeyDown(right);
}

// A step key held down steps again at the system's key repeat, as in its own menus.
static bool Stepped(int key)
{
    return IsKeyPressed(key) || IsKeyPressedRepeat(key);
}

void PlayKeysOnButtons()
{
    if (!ButtonsShown()) return;
    bool shift = Held(KEY_LEFT_SHIFT, KEY_RIGHT_SHIFT);
    bool tab = Stepped(KEY_TAB);
    if (Stepped(KEY_DOWN) || (tab && !shift))
        StepOutline(1, 0);
    else if (Stepped(KEY_UP) || (tab && shift))
        StepOutline(-1, 0);
    else if (!Held(KEY_LEFT_ALT, KEY_RIGHT_ALT) &&
             (IsKeyPressed(KEY_ENTER) || IsKeyPressed(KEY_KP_ENTER) || IsKeyPressed(KEY_SPACE)))
        PressOutlinedButton();
}
