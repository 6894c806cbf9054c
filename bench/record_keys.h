#pragma once

// Presses (or releases) Ctrl+F12 as real keys through the window system, for the recording rows.
void PressRecordKeys(bool down);
// Whether this build can: only the Linux one has the recording rows.
bool CanPressRecordKeys();
