#include "drive.h"

#include "automation.h"

#include <raylib.h>

namespace
{
const int pointerX = 690, pointerY = 270; // on "Game Start"
} // namespace

bool DriveInput(Phase phase, int framesInPhase)
{
    // raylib logs a line for every injected event, and under wine each line written costs a
    // good part of a frame, so the driver injects only what is not already so.
    Vector2 pointer = GetMousePosition();
    if ((int)pointer.x != pointerX || (int)pointer.y != pointerY)
        Inject(injectedMousePosition, pointerX, pointerY);
    if (IsMouseButtonDown(MOUSE_BUTTON_LEFT)) Inject(injectedMouseButtonUp, MOUSE_BUTTON_LEFT);
    if (IsKeyDown(KEY_ESCAPE)) Inject(injectedKeyUp, KEY_ESCAPE);
    if (framesInPhase != benchFramesPerPhase) return false;
    if (phase == phaseMenu) Inject(injectedMouseButtonDown, MOUSE_BUTTON_LEFT);
    if (phase != phasePlay && phase != phasePause) return false;
    Inject(injectedKeyDown, KEY_ESCAPE);
    return true;
}
