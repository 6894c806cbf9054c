// The browser shows the page's icons in the tab: the game's canvas has no window icon of its own.

#include "platform/presentation.h"

void ShowWindowIcon() {}
