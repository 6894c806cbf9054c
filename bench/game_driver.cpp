// The game, with its own main(), driven through its scenes by injected input after each poll:
// the splash runs out, then so many frames of menu, play and pause, and ESC on the pause screen
// ends it, as a player would. With ZEPHLIT_BENCH_RECORD set, Ctrl+F12 is pressed on the splash
// as real keys (record_keys.h), so the game records from there to its end: the menu in one file,
// and after the play scene's resize, play and pause in the next. With ZEPHLIT_BENCH_SCREENSHOTS
// set, F12 is pressed ten times in the menu and ten times in play, as real keys too.

#include "config.h"
#include "drive.h"
#include "frames.h"
#include "record_keys.h"

#include <raylib.h>

#include <cstdlib>

int RunZephlit(int argc, char *argv[]);

namespace
{
bool paused = false;
const bool recording = std::getenv("ZEPHLIT_BENCH_RECORD") != nullptr && CanPressRecordKeys();
const bool screenshots = std::getenv("ZEPHLIT_BENCH_SCREENSHOTS") != nullptr && CanPressRecordKeys();
// Held across a few frames: a press released within one frame is not seen.
const int pressAtSplashFrame = 60, releaseAtSplashFrame = 66;
// The screenshots: ten presses spread over a phase's 200 frames, each held for four.
const int screenshotsPerPhase = 10, firstScreenshotFrame = 10, screenshotEvery = 18, screenshotHold = 4;

void PressScreenshots(Phase phase, int frames)
{
    if (phase != phaseMenu && phase != phasePlay) return;
    int n = frames - firstScreenshotFrame;
    if (n < 0 || n >= screenshotsPerPhase * screenshotEvery) return;
    if (n % screenshotEvery == 0) PressScreenshotKey(true);
    if (n % screenshotEvery == screenshotHold) PressScreenshotKey(false);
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

void Drive(Phase phase, int frames)
{
    if (DriveInput(phase, frames)) paused = true;
    if (recording && phase == phaseSplash && frames == pressAtSplashFrame) PressRecordKeys(true);
    if (recording && phase == phaseSplash && frames == releaseAtSplashFrame) PressRecordKeys(false);
    if (screenshots) PressScreenshots(phase, frames);
}
} // namespace

int main()
{
    CurrentPhase = GamePhase;
    AfterPoll = Drive;
    // The game as a player starts it, with no argument.
    char program[] = "zephlit";
    char *arguments[] = { program, nullptr };
    return RunZephlit(1, arguments);
}
