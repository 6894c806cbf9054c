#pragma once

#include "edge/not_for_scenes.h"

// Gives the game's window the bird icon, for the task bar, the window switcher and the title
// bar, where the system takes it from the window (X11, Windows). On Wayland the compositor
// takes it from the desktop entry the window's app id names; in the browser the page's icons
// are the tab's.
void ShowWindowIcon();
