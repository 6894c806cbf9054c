// The browser's WebGL context comes with the page's canvas; raylib says what it is.

#include "platform/presentation.h"

#include <raylib.h>

void TellGraphicsPath() {}

void EndForWantOfAWindow()
{
    TraceLog(LOG_FATAL, "Failed to initialize Graphic Device");
}
