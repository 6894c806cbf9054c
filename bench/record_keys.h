#pragma once

// Presses (or releases) the capture keys as real keys through the window system: Ctrl+F12 for
// the recording rows, F12 for the screenshot rows. The game reads them from the window's key
// events, which raylib's injected input never reaches.
void PressRecordKeys(bool down);
void PressScreenshotKey(bool down);
// Whether this build can.
bool CanPressRecordKeys();
