// The end of every frame: the drawn frame captured and shown when due, then the input the next
// frame reads, from each of its sources in turn.

#include "edge/window.h"

#include "capture/capture.h"
#include "edge/gamepad.h"
#include "edge/given_input.h"
#include "edge/menu_keys.h"
#include "edge/press_latch.h"
#include "edge/shown_buttons.h"
#include "edge/touch_input.h"
#include "platform/platform.h"

#include <raylib.h>

// What the play scene told of the frame being drawn.
static bool playShown = false;
static bool playPaused = false;

void PlayShown(bool paused)
{
    playShown = true;
    playPaused = paused;
}

// What the platform shows of the game's state beside its frame follows the frame just drawn.
static void ShowGameState()
{
    ShowPlayControl(playShown, playPaused);
    playShown = playPaused = false;
}

void ShowFrameAndTakeInput()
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

    // The input sources, in order. The keys, the mouse and touch on the desktop came with the
    // poll (raylib's callbacks): what it brought beyond one change a key reaches the next frames,
    // one at a time.
    PassHeldBackInput();
    TakeButtonsShown();
    PlayPadsAsKeysAndPointer();
    PlayKeysOnButtons();
    // The browser hands control back to the page here until the next frame is due; its touches
    // come meanwhile, and its pointer in fractions of a pixel.
    FramePresented();
    PlayTouchAsKeysAndPointer();
    KeepPointerOnWholePixels();
    ShowGameState();

    BeginNextFrame();
}
