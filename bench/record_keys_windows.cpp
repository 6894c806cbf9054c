// Through Windows' own input queue (SendInput), which wine feeds to the window that has the
// focus as it does a player's keys.

#include "record_keys.h"

#include <windows.h>

static void SendKey(WORD key, bool down)
{
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    SendInput(1, &input, sizeof input);
}

void PressRecordKeys(bool down)
{
    if (down) SendKey(VK_CONTROL, true);
    SendKey(VK_F12, down);
    if (!down) SendKey(VK_CONTROL, false);
}

void PressScreenshotKey(bool down)
{
    SendKey(VK_F12, down);
}

bool CanPressRecordKeys()
{
    return true;
}
