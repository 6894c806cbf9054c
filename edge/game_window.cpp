// The game's window: opened on a windowing system, with the input callbacks chained in front of
// raylib's, and closed once the captures are finished.

#include "edge/window.h"

#include "capture/capture.h"
#include "edge/press_latch.h"
#include "platform/platform.h"

#include <raylib.h>

// The window's input callbacks, each handing on to the one installed before it: raylib's own
// (InitWindow's), then the presentation's (the pointer mapped from window points to game pixels,
// the window's size and scale, F11 and Alt+Enter), then the capture keys', then the press latch's
// in front of all, so that the capture keys count each press as well.
static void ChainInputCallbacks()
{
    StartPresentation();
    InstallCaptureKeys(gameFramesPerSecond);
    InstallPressLatch();
}

void OpenGameWindow(int width, int height, const char *title)
{
    InitWindowOnAWindowingSystem(width, height, title);

    // NOTE: raylib 6.0 only warns when the window or its context cannot be created and returns
    // as if it had worked; the first frame would then crash.
    if (!IsWindowReady()) EndForWantOfAWindow();
    TellGraphicsPath();
    ShowWindowIcon();

    // NOTE: raylib 6.0 stops the loop in its event poll while the window is minimised; the
    // splash would stop counting and a playing bird would stop falling.
    SetWindowState(FLAG_WINDOW_ALWAYS_RUN);

    PaceFramesAt(gameFramesPerSecond);
    ChainInputCallbacks();
    WatchForEndRequests(FinishCaptures);
}

void ResizeWindow(int width, int height)
{
    PresentFramesOfSize(width, height);
}

const char *EndRequested()
{
    return EndRequestNoted();
}

void CloseGameWindow()
{
    FinishCaptures();
    EndPresentation();
    CloseWindow();
}
