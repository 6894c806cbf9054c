#include "edge/window.h"

#include "capture/capture.h"
#include "edge/frame_due.h"
#include "edge/gamepad.h"
#include "edge/given_input.h"
#include "edge/graphics_path.h"
#include "edge/menu_keys.h"
#include "edge/presentation.h"
#include "edge/press_latch.h"
#include "edge/shown_buttons.h"
#include "edge/window_backend.h"
#include "edge/window_icon.h"
#include "platform/platform.h"

#include <raylib.h>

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

    StartPresentation();
    InstallCaptureKeys();
    // In front of every other handler, so that the capture keys count each press as well.
    InstallPressLatch();
    WatchForEndRequests(FinishCaptures);
}

void ResizeWindow(int width, int height)
{
    PresentFramesOfSize(width, height);
}

void EndFrame()
{
    CaptureDrawnFrame();
    ShowDrawnFrame();
    ReadMenuKeys();
    // Given presses are let go before the poll, which then keeps them as not held: a press given
    // right after it is new again, and a real key or click that comes with the poll is not undone.
    EndGivenPresses();
    // Shown when due rather than as soon as drawn: the wait takes up whatever the frame's work took.
    AwaitFrameDue();
    EndDrawing();
    // What the poll brought beyond one change a key reaches the next frames, one at a time.
    PassHeldBackInput();
    TakeButtonsShown();
    PlayPadsAsKeysAndPointer();
    PlayKeysOnButtons();
    FramePresented();
    BeginNextFrame();
}

void CloseGameWindow()
{
    FinishCaptures();
    EndPresentation();
    CloseWindow();
}
