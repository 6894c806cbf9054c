// The page's play control (touch devices only, outside the game's picture) gives ESC: "Pause"
// while playing, "Quit" on the pause screen, hidden otherwise. It follows the game's own state:
// the scene the game is in and whether play shows its pause screen.

#include "platform/web/after_wait.h"

#include "config.h"
#include "game.h"

// touch.js
extern "C" void zephlitShowPlayControl(int playing, int paused);

void ShowPlayControlForPlay()
{
    // The page starts with the control hidden.
    static int shownPlaying = 0, shownPaused = 0;
    const SceneManager *manager = SceneManager::GetInstance();
    const int playing = manager->scene == Scene::game && !manager->gameExit;
    const int paused = playing && PlayIsPaused();
    if (playing == shownPlaying && paused == shownPaused) return;
    zephlitShowPlayControl(playing, paused);
    shownPlaying = playing;
    shownPaused = paused;
}
