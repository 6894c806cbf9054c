#include "platform/window_size.h"

#include <raylib.h>
#include <rlgl.h>

void SetWindowSizeNow(int width, int height)
{
    SetWindowSize(width, height);

    // NOTE: raylib 6.0 reports the new size at once but keeps the old viewport and projection
    // until the windowing system's resize event arrives at the end of the next frame, which
    // would draw that frame squeezed into the old area. Set them up for the new size now; the
    // event later sets the same again.
    rlViewport(0, 0, width, height);
    rlMatrixMode(RL_PROJECTION);
    rlLoadIdentity();
    rlOrtho(0, width, height, 0, 0.0f, 1.0f);
    rlMatrixMode(RL_MODELVIEW);
    rlLoadIdentity();
}
