#include "window.h"

#include "capture.h"
#include "gamepad.h"
#include "given_input.h"
#include "platform.h"

#include <raylib.h>
#include <rlgl.h>

void OpenGameWindow(int width, int height, const char *title)
{
    InitWindow(width, height, title);

    // NOTE: raylib 6.0 only warns when the window or its context cannot be created and returns
    // as if it had worked; the first frame would then crash.
    if (!IsWindowReady()) TraceLog(LOG_FATAL, "Failed to initialize Graphic Device");

    // NOTE: raylib 6.0 stops the loop in its event poll while the window is minimised; the
    // splash would stop counting and a playing bird would stop falling.
    SetWindowState(FLAG_WINDOW_ALWAYS_RUN);

    InstallCaptureKeys();
    WatchForEndRequests(FinishCaptures);
}

void ResizeWindow(int width, int height)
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

void EndFrame()
{
    CaptureDrawnFrame();
    EndDrawing();
    EndGivenPresses();
    PlayPadsAsKeysAndPointer();
    FramePresented();
}

void CloseGameWindow()
{
    FinishCaptures();
    CloseWindow();
}
