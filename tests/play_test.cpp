#include "harness.h"
#include "playfield.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
const Rgb black = RgbOf(BLACK);
const Rgb darkGray = RgbOf(DARKGRAY);
const Rgb darkBrown = RgbOf(DARKBROWN);
const Rgb magenta = RgbOf(MAGENTA);

// Runs the game into the play scene and hands each playing frame to the hook, numbered from 1.
// The hook returns false to end the run.
RunLog Play(const std::function<bool(Frame &, int)> &hook, int maxFrames = 3000)
{
    return RunGame(
        [&](Frame &f) {
            if (f.Is(Scene::titleMenu, 2)) f.Click(690, 270);
            if (f.scene == Scene::game && !hook(f, f.sceneFrame)) f.Quit();
        },
        maxFrames);
}
} // namespace

TEST(Play, GameStartGrowsTheWindowFromItsTopLeftCorner)
{
    int menuX = -1, menuY = -1, x = 0, y = 0, width = 0, height = 0;
    std::string title;
    RunGame([&](Frame &f) {
        if (f.Is(Scene::titleMenu, 1))
        {
            f.WindowPosition(&menuX, &menuY);
            f.Click(690, 270);
        }
        if (f.Is(Scene::game, 2))
        {
            f.WindowPosition(&x, &y);
            f.WindowSize(&width, &height);
            title = f.WindowTitle();
            EXPECT_EQ(GetScreenWidth(), 1200);
            EXPECT_EQ(GetScreenHeight(), 900);
            f.Quit();
        }
    });
    EXPECT_EQ(title, "Zephlit");
    EXPECT_EQ(width, 1200);
    EXPECT_EQ(height, 900);
    EXPECT_EQ(x, menuX);
    EXPECT_EQ(y, menuY);
}

TEST(Play, FirstFrameDrawsTheHintAndTheBirdInTheGrownWindow)
{
    Play([&](Frame &f, int) {
        EXPECT_EQ(f.Width(), 1200);
        EXPECT_EQ(f.Height(), 900);
        // The bird took its start height from the new size: centre (40, 450), moved 0.2 down.
        EXPECT_EQ(BirdTop(f), 430);
        Box hint = f.Find(darkGray, Box{ 600, 0, 1199, 100 });
        EXPECT_EQ(hint.left, 1000);
        EXPECT_GE(hint.top, 20);
        EXPECT_LT(hint.bottom, 40);
        EXPECT_EQ(f.Pixel(1199, 899), black);
        EXPECT_EQ(f.Pixel(600, 600), black);
        return false;
    });
}

TEST(Play, BirdFallsToTheBottomEdgeInThe66thFrameAndRestsThere)
{
    std::map<int, int> top;
    Play([&](Frame &f, int n) {
        top[n] = BirdTop(f);
        return n < 120;
    });
    EXPECT_EQ(top[1], 430);
    EXPECT_LT(top[65], 860); // centre just above 879
    EXPECT_EQ(top[66], 860); // centre 880: the bottom edge
    EXPECT_EQ(top[120], 860);
    for (int n = 2; n <= 120; n++)
        EXPECT_GE(top[n], top[n - 1]) << "frame " << n;
}

TEST(Play, JumpFromFreeFlightLifts87PixelsAndPeaks29FramesLater)
{
    std::map<int, int> top;
    const int jumpFrame = 11; // Up tapped after frame 10 is seen by frame 11's Update
    Play([&](Frame &f, int n) {
        top[n] = BirdTop(f);
        if (n == jumpFrame - 1) f.TapKey(KEY_UP);
        return n < jumpFrame + 40;
    });
    // In the jump frame the bird still moves down, then the jump sets its speed.
    EXPECT_GT(top[jumpFrame], top[jumpFrame - 1]);
    EXPECT_EQ(top[jumpFrame + 29], top[jumpFrame] - 87);
    EXPECT_EQ(top[jumpFrame + 30], top[jumpFrame + 29]);
    // Rising before the peak, falling after it.
    EXPECT_GT(top[jumpFrame + 25], top[jumpFrame + 29]);
    EXPECT_GT(top[jumpFrame + 35], top[jumpFrame + 30]);
}

TEST(Play, JumpIntoTheTopEdgeHoldsTheBirdThereUntilItsSpeedTurnsDown)
{
    std::map<int, int> top;
    const int lastJump = 100;
    Play([&](Frame &f, int n) {
        top[n] = BirdTop(f);
        // Jump every 4 frames until the bird is pinned to the top edge.
        if (n < lastJump && (lastJump - 1 - n) % 4 == 0) f.TapKey(KEY_UP);
        return n < lastJump + 40;
    });
    ASSERT_EQ(top[lastJump], 0);
    // The edge moves the bird but keeps its speed: it stays on the edge while the speed is
    // upward (30 frames), then falls away slowly (0.2, 0.6, 1.2 ... pixels below the edge).
    for (int k = 0; k <= 32; k++)
        EXPECT_EQ(top[lastJump + k], 0) << k << " frames after the jump";
    EXPECT_EQ(top[lastJump + 33], 1);
}

TEST(Play, JumpFromALongRestOnTheFloorStillLifts87Pixels)
{
    std::map<int, int> top;
    const int jumpFrame = 301;
    Play([&](Frame &f, int n) {
        top[n] = BirdTop(f);
        if (n == jumpFrame - 1) f.TapKey(KEY_UP);
        return n < jumpFrame + 35;
    });
    EXPECT_EQ(top[jumpFrame], 860);
    EXPECT_EQ(top[jumpFrame + 1], 854);  // centre 874.2
    EXPECT_EQ(top[jumpFrame + 29], 773); // centre 793
    EXPECT_EQ(top[jumpFrame + 30], 773);
}

TEST(Play, PauseScreenShowsTheBoxAndItsTwoLines)
{
    Play([&](Frame &f, int n) {
        if (n == 3) f.TapKey(KEY_ESCAPE);
        if (n < 4) return true;
        EXPECT_TRUE(Paused(f));
        Box box = f.Find(darkBrown, Box{ 300, 300, 899, 599 });
        EXPECT_EQ(box.left, 420);
        EXPECT_EQ(box.top, 390);
        EXPECT_EQ(box.right, 779);
        EXPECT_EQ(box.bottom, 509);
        Box first = f.Find(magenta, Box{ 420, 390, 779, 449 });
        Box second = f.Find(magenta, Box{ 420, 455, 779, 509 });
        EXPECT_EQ(first.left, 440);
        EXPECT_GE(first.top, 430);
        EXPECT_LT(first.bottom, 450);
        EXPECT_EQ(second.left, 440);
        EXPECT_GE(second.top, 460);
        EXPECT_LT(second.bottom, 480);
        EXPECT_TRUE(f.Find(darkGray, Box{ 900, 0, 1199, 100 }).Empty());
        EXPECT_NE(BirdTop(f), noBird);
        return false;
    });
}

// Keys pressed together in one frame, in a given state, and what the next frames show.
struct StateCase
{
    const char *name;
    bool pauseFirst;  // pause with ESC before the keys below
    bool up, escape;  // pressed together after playing frame 40
    bool pausedAfter; // the state in the frame that sees them
    bool exits;       // the run ends with that frame
};

void PrintTo(const StateCase &c, std::ostream *os)
{
    *os << c.name;
}

class PlayState : public ::testing::TestWithParam<StateCase>
{
};

INSTANTIATE_TEST_SUITE_P(
    Table, PlayState,
    ::testing::Values(StateCase{ "PlayingUpJumps", false, true, false, false, false },
                      StateCase{ "PlayingEscPauses", false, false, true, true, false },
                      StateCase{ "PlayingUpAndEscPauses", false, true, true, true, false },
                      StateCase{ "PausedUpResumes", true, true, false, false, false },
                      StateCase{ "PausedEscQuits", true, false, true, true, true },
                      StateCase{ "PausedUpAndEscResumes", true, true, true, false, false }),
    [](const auto &info) {
        return std::string(info.param.name);
    });

TEST_P(PlayState, KeysPressedTogetherInOneFrame)
{
    const StateCase c = GetParam();
    const int keysFrame = 41;
    std::map<int, int> top;
    std::map<int, bool> paused;
    int keysFrameNumber = 0;
    RunLog log = Play([&](Frame &f, int n) {
        top[n] = BirdTop(f);
        paused[n] = Paused(f);
        if (n == keysFrame) keysFrameNumber = f.number;
        if (c.pauseFirst && n == 20) f.TapKey(KEY_ESCAPE);
        if (n == keysFrame - 1)
        {
            if (c.up) f.TapKey(KEY_UP);
            if (c.escape) f.TapKey(KEY_ESCAPE);
        }
        return n < keysFrame + 20;
    });
    EXPECT_EQ(log.exitCode, 0);
    if (c.exits)
    {
        EXPECT_EQ(log.frames, keysFrameNumber);
        return;
    }
    EXPECT_EQ(paused[keysFrame], c.pausedAfter);
    EXPECT_EQ(paused[keysFrame + 10], c.pausedAfter);
    if (c.pauseFirst)
    {
        // Frame 21 still moves the bird and already shows the pause box; then it freezes.
        EXPECT_TRUE(paused[21]);
        EXPECT_GT(top[21], top[20]);
        EXPECT_EQ(top[keysFrame - 1], top[21]);
    }
    else
    {
        // The frame that pauses still moves the bird; then it freezes.
        EXPECT_GT(top[keysFrame], top[keysFrame - 1]);
    }
    if (c.pausedAfter)
    {
        EXPECT_EQ(top[keysFrame + 10], top[keysFrame]);
        return;
    }
    // Playing after the keys. The resume frame itself does not move the bird.
    if (c.pauseFirst)
    {
        EXPECT_EQ(top[keysFrame], top[keysFrame - 1]);
    }
    // The frame after: a jump (set in this frame) lifts it, a resume carries on the fall.
    bool jumped = c.up && !c.pauseFirst;
    if (jumped)
    {
        EXPECT_LT(top[keysFrame + 2], top[keysFrame + 1]);
    }
    else
    {
        EXPECT_GT(top[keysFrame + 2], top[keysFrame + 1]);
    }
}

TEST(Play, JumpSetTogetherWithThePauseActsOnResume)
{
    std::map<int, int> top;
    Play([&](Frame &f, int n) {
        top[n] = BirdTop(f);
        if (n == 30)
        {
            f.TapKey(KEY_UP);
            f.TapKey(KEY_ESCAPE);
        }
        if (n == 50) f.TapKey(KEY_UP); // resume in frame 51
        return n < 60;
    });
    EXPECT_GT(top[31], top[30]);
    EXPECT_EQ(top[50], top[31]);
    EXPECT_EQ(top[51], top[50]);
    EXPECT_LT(top[52], top[51]); // moving up: the jump from frame 31
}

TEST(Play, ResumeKeepsTheFallingSpeed)
{
    std::map<int, int> top;
    Play([&](Frame &f, int n) {
        top[n] = BirdTop(f);
        if (n == 30) f.TapKey(KEY_ESCAPE); // paused in frame 31
        if (n == 60) f.TapKey(KEY_UP);     // resumed in frame 61
        return n < 63;
    });
    // Speed 6.2 in frame 31, then 6.4 in frame 62: frame 62 drops as far as frame 31 did or further.
    EXPECT_GE(top[62] - top[61], 6);
    EXPECT_GE(top[62] - top[61], top[31] - top[30]);
}

TEST(Play, HoldingEscapePausesButDoesNotQuit)
{
    int frames = 0;
    RunLog log = Play([&](Frame &f, int n) {
        frames = n;
        if (n == 10) f.KeyDown(KEY_ESCAPE);
        if (n == 100) f.KeyUp(KEY_ESCAPE);
        if (n > 10)
        {
            EXPECT_TRUE(Paused(f)) << n;
        }
        return n < 120;
    });
    EXPECT_EQ(frames, 120);
    EXPECT_EQ(log.exitCode, 0);
}

TEST(Play, ExitKeyAndCloseRequestEndNothingWhilePlayingOrPaused)
{
    int closeRequestsSeen = 0;
    int frames = 0;
    Play([&](Frame &f, int n) {
        frames = n;
        closeRequestsSeen += WindowShouldClose();
        if (n == 10 || n == 40) f.RealKeyDown(KEY_F9);
        if (n == 12 || n == 42) f.RealKeyUp(KEY_F9);
        if (n == 20 || n == 50) f.RequestClose();
        if (n == 30) f.TapKey(KEY_ESCAPE);
        if (n > 30)
        {
            EXPECT_TRUE(Paused(f));
        }
        return n < 70;
    });
    EXPECT_EQ(closeRequestsSeen, 4);
    EXPECT_EQ(frames, 70);
}
