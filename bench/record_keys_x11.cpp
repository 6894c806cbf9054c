// Through the X server's XTEST extension, with the tests' X helpers: the game reads the capture
// keys from the window's key events, which raylib's injected input never reaches.

#include "record_keys.h"

#include "xserver.h"

#include <raylib.h>

void PressRecordKeys(bool down)
{
    if (!xserver::Attached()) xserver::Attach(*(unsigned long *)GetWindowHandle());
    if (down) xserver::Key(KEY_LEFT_CONTROL, true);
    xserver::Key(KEY_F12, down);
    if (!down) xserver::Key(KEY_LEFT_CONTROL, false);
}

void PressScreenshotKey(bool down)
{
    if (!xserver::Attached()) xserver::Attach(*(unsigned long *)GetWindowHandle());
    xserver::Key(KEY_F12, down);
}

bool CanPressRecordKeys()
{
    return true;
}
