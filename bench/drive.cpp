#include "drive.h"

#include "../tests/automation.h"

#include <raylib.h>

namespace
{
const int pointerX = 690, pointerY = 270; // on "Game Start"
} // namespace

bool DriveInput(Phase phase, int framesInPhase)
{
    Inject(injectedMousePosition, pointerX, pointerY);
    Inject(injectedMouseButtonUp, MOUSE_BUTTON_LEFT);
    Inject(injectedKeyUp, KEY_ESCAPE);
    if (framesInPhase != benchFramesPerPhase) return false;
    if (phase == phaseMenu) Inject(injectedMouseButtonDown, MOUSE_BUTTON_LEFT);
    if (phase != phasePlay && phase != phasePause) return false;
    Inject(injectedKeyDown, KEY_ESCAPE);
    return true;
}
