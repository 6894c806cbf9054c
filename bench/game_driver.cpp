// The game, with its own main(), driven through its scenes by injected input after each poll:
// the splash runs out, then so many frames of menu, play and pause, and ESC on the pause screen
// ends it, as a player would.

#include "../config.h"
#include "frames.h"

#include <raylib.h>

int RunZephlit();

namespace
{
// raylib's automation event types; raylib.h declares the event but only rcore.c numbers them.
const unsigned int injectedKeyUp = 1, injectedKeyDown = 2, injectedMouseButtonUp = 5,
                   injectedMouseButtonDown = 6, injectedMousePosition = 7;

bool paused = false;

void Inject(unsigned int type, int a, int b = 0)
{
    AutomationEvent event = {};
    event.type = type;
    event.params[0] = a;
    event.params[1] = b;
    PlayAutomationEvent(event);
}

Phase GamePhase()
{
    switch (SceneManager::GetInstance()->lastSce)
    {
    case Scene::logo: return phaseSplash;
    case Scene::game: return paused ? phasePause : phasePlay;
    default: return phaseMenu;
    }
}

// Releases last frame's press, then presses what ends this phase.
void Drive(Phase phase, int frames)
{
    Inject(injectedMouseButtonUp, MOUSE_BUTTON_LEFT);
    Inject(injectedKeyUp, KEY_ESCAPE);
    if (frames != benchFramesPerPhase) return;
    if (phase == phaseMenu)
    {
        Inject(injectedMousePosition, 690, 270); // "Game Start"
        Inject(injectedMouseButtonDown, MOUSE_BUTTON_LEFT);
    }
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
