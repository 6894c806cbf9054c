// The game, with its own main(), driven through its scenes by injected input after each poll:
// the splash runs out, then so many frames of menu, play and pause, and ESC on the pause screen
// ends it, as a player would.

#include "../config.h"
#include "../tests/automation.h"
#include "frames.h"

#include <raylib.h>

int RunZephlit();

namespace
{
bool paused = false;

Phase GamePhase()
{
    switch (SceneManager::GetInstance()->lastSce)
    {
    case Scene::logo: return phaseSplash;
    case Scene::game: return paused ? phasePause : phasePlay;
    default: return phaseMenu;
    }
}

// The pointer rests on "Game Start" from the first menu frame on, as a player's would on the way
// to it, so the menu is measured with that button outlined.
const int pointerX = 690, pointerY = 270;

// Releases last frame's press, then presses what ends this phase.
void Drive(Phase phase, int frames)
{
    Inject(injectedMousePosition, pointerX, pointerY);
    Inject(injectedMouseButtonUp, MOUSE_BUTTON_LEFT);
    Inject(injectedKeyUp, KEY_ESCAPE);
    if (frames != benchFramesPerPhase) return;
    if (phase == phaseMenu) Inject(injectedMouseButtonDown, MOUSE_BUTTON_LEFT);
    if (phase == phasePlay || phase == phasePause)
    {
        Inject(injectedKeyDown, KEY_ESCAPE); // pause; on the pause screen, quit
        paused = true;
    }
}
} // namespace

int main()
{
    CurrentPhase = GamePhase;
    AfterPoll = Drive;
    return RunZephlit();
}
