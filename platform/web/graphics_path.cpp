// The browser's WebGL context comes with the page's canvas; raylib says what it is.

#include "edge/graphics_path.h"

#include <raylib.h>

void TellGraphicsPath() {}

void EndForWantOfAWindow()
{
    TraceLog(LOG_FATAL, "Failed to initialize Graphic Device");
}
