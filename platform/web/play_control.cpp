// The page's play control (touch devices only, outside the game's picture) gives ESC: "Pause"
// while playing, "Quit" on the pause screen, hidden otherwise, as the play scene tells the edge.

#include "platform/input.h"

// touch.js
extern "C" void zephlitShowPlayControl(int playing, int paused);

void ShowPlayControl(bool playing, bool paused)
{
    // The page starts with the control hidden.
    static bool shownPlaying = false, shownPaused = false;
    if (playing == shownPlaying && paused == shownPaused) return;
    zephlitShowPlayControl(playing, paused);
    shownPlaying = playing;
    shownPaused = paused;
}
