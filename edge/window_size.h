#pragma once

#include "edge/not_for_scenes.h"

// raylib's SetWindowSize, made to take effect at once for drawing as well as for size queries.
void SetWindowSizeNow(int width, int height);
