#include "harness.h"
#include "playfield.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <map>
#include <unistd.h>

// Every scene gets the window's close request and the library's exit key (ESC before play, F9
// from play on) over and over, as real X events; only the pause screen's ESC ends the run.
TEST(Faults, CloseRequestsAndExitKeysRepeatedInEverySceneEndNothing)
{
    const int repeats = 5;
    std::map<Scene, int> requests;
    int sent = 0;
    bool boardVisited = false, pausedSeen = false;
    RunLog log = RunGame([&](Frame &f) {
        requests[f.scene] += WindowShouldClose();
        if (f.scene == Scene::scoreScene) boardVisited = true;
        // Within each scene's frames 10..10+8*repeats: a close request, then an exit key press.
        int k = f.sceneFrame - 10;
        bool pauseScreen = f.scene == Scene::game && f.sceneFrame > 100;
        int exitKey = f.scene == Scene::game ? KEY_F9 : KEY_ESCAPE;
        bool escapeLeaves = f.scene == Scene::scoreScene; // ESC is the board's way back
        if (k >= 0 && k < 8 * repeats && !(f.scene == Scene::game && f.sceneFrame > 60 && !pauseScreen))
        {
            if (k % 8 == 0)
            {
                f.RequestClose();
                sent++;
            }
            if (k % 8 == 4 && !escapeLeaves)
            {
                f.RealKeyDown(exitKey);
                sent++;
            }
            if (k % 8 == 6 && !escapeLeaves) f.RealKeyUp(exitKey);
        }
        if (f.Is(Scene::titleMenu, 60) && !boardVisited) f.Click(690, 330);
        if (f.Is(Scene::scoreScene, 60)) f.Click(690, 390);
        if (f.Is(Scene::titleMenu, 60) && boardVisited) f.Click(690, 270);
        if (f.Is(Scene::game, 99)) f.TapKey(KEY_ESCAPE);
        if (f.scene == Scene::game && f.sceneFrame > 100) pausedSeen = Paused(f);
        if (f.Is(Scene::game, 160)) f.TapKey(KEY_ESCAPE); // the way out
    });
    EXPECT_EQ(log.exitCode, 0);
    EXPECT_TRUE(pausedSeen);
    int seen = 0;
    for (auto [scene, n] : requests)
        seen += n;
    EXPECT_EQ(seen, sent);
    EXPECT_GT(requests[Scene::scoreScene], 0);
}

// Held keys repeat in the windowing system; only the first frame after the press counts.
TEST(Faults, KeysHeldForSecondsActOnce)
{
    const int seconds = 3, held = 60 * seconds;
    std::map<int, int> top;
    int frames = 0;
    bool pausedThroughout = true;
    RunLog log = RunGame([&](Frame &f) {
        if (f.Is(Scene::titleMenu, 2)) f.Click(690, 270);
        if (f.scene != Scene::game) return;
        int n = frames = f.sceneFrame;
        top[n] = BirdTop(f);
        if (n == 10) f.RealKeyDown(KEY_UP);
        if (n == 10 + held) f.RealKeyUp(KEY_UP);
        if (n == 20 + held) f.RealKeyDown(KEY_ESCAPE);
        if (n > 21 + held && n <= 20 + 2 * held) pausedThroughout = pausedThroughout && Paused(f);
        if (n == 20 + 2 * held) f.RealKeyUp(KEY_ESCAPE);
        if (n == 30 + 2 * held) f.Quit();
    });
    EXPECT_EQ(frames, 30 + 2 * held);
    EXPECT_EQ(log.exitCode, 0);
    // One jump lifts the bird off the floor, and it is back there well before Up is let go.
    EXPECT_LT(top[40], 860);
    EXPECT_EQ(top[10 + held], 860);
    EXPECT_TRUE(pausedThroughout);
}

// A press polled after the last frame of one scene is seen in the first frame of the next: the
// passes in between draw and poll nothing. It acts there once.
struct ChangeCase
{
    const char *name;
    Scene from, to;
    int clickX, clickY; // the click that changes the scene, seen in `from`'s 3rd frame...
    int triggerKey;     // ...or, when not 0, this key instead
    int key;            // tapped right after that frame, or 0
    bool mouseToo;      // or the left button pressed there over (690, 390)
};

void PrintTo(const ChangeCase &c, std::ostream *os)
{
    *os << c.name;
}

class FaultsSceneChange : public ::testing::TestWithParam<ChangeCase>
{
};

INSTANTIATE_TEST_SUITE_P(Changes, FaultsSceneChange,
                         ::testing::Values(ChangeCase{ "UpIntoPlayJumpsAtOnce", Scene::titleMenu, Scene::game,
                                                       690, 270, 0, KEY_UP, false },
                                           ChangeCase{ "EscIntoTheBoardLeavesAtOnce", Scene::titleMenu,
                                                       Scene::scoreScene, 690, 330, 0, KEY_ESCAPE, false },
                                           ChangeCase{ "PressIntoTheMenuActsAtOnce", Scene::scoreScene,
                                                       Scene::titleMenu, 0, 0, KEY_ESCAPE, 0, true }),
                         [](const auto &info) {
                             return std::string(info.param.name);
                         });

TEST_P(FaultsSceneChange, PressAcrossTheChangeActsInTheFirstFrame)
{
    const ChangeCase c = GetParam();
    std::map<int, int> top;
    int framesInTarget = 0;
    bool reachedFrom = c.from == Scene::titleMenu;
    RunLog log = RunGame([&](Frame &f) {
        if (!reachedFrom && f.Is(Scene::titleMenu, 2)) f.Click(690, 330);
        if (f.scene == c.from) reachedFrom = true;
        if (f.Is(c.from, 2) && reachedFrom)
        {
            if (c.triggerKey != 0)
                f.TapKey(c.triggerKey);
            else
                f.Click(c.clickX, c.clickY);
        }
        if (f.Is(c.from, 3) && reachedFrom)
        {
            if (c.key != 0) f.TapKey(c.key);
            if (c.mouseToo)
            {
                f.MouseTo(690, 390);
                f.MouseDown();
            }
        }
        if (f.scene == c.to && f.number > 123) framesInTarget++;
        if (c.to == Scene::game && f.scene == Scene::game)
        {
            top[f.sceneFrame] = BirdTop(f);
            if (f.sceneFrame == 5) f.Quit();
        }
        if (c.to == Scene::scoreScene && f.scene == Scene::titleMenu && framesInTarget > 0) f.Quit();
        if (f.number > 400) f.Quit();
    });
    if (c.to == Scene::game)
    {
        EXPECT_LT(top[2], top[1]); // the jump from frame 1 already lifts it in frame 2
    }
    if (c.to == Scene::scoreScene)
    {
        EXPECT_EQ(framesInTarget, 1); // ESC acted in the board's first frame
    }
    if (c.to == Scene::titleMenu)
    {
        // "Exit Game" acted in the menu's first frame: the run ended there.
        EXPECT_EQ(framesInTarget, 1);
        EXPECT_EQ(log.exitCode, 0);
    }
}

// Splash, menu, score board and back, play, pause, and out through the pause screen, with a
// screenshot, a recording across the resize into play and one still running at the end: the
// tour the leak check runs under valgrind.
TEST(Tour, EveryScene)
{
    bool back = false;
    auto capture = [](Frame &f, bool control, bool down) {
        if (control) down ? f.RealKeyDown(KEY_LEFT_CONTROL) : f.RealKeyUp(KEY_LEFT_CONTROL);
        down ? f.RealKeyDown(KEY_F12) : f.RealKeyUp(KEY_F12);
    };
    RunLog log = RunGameIn(
        [](const std::string &assets) {
            std::ifstream from("Assets/birddrawing.png", std::ios::binary);
            std::ofstream(assets + "/birddrawing.png", std::ios::binary) << from.rdbuf();
        },
        [&](Frame &f) {
            if (f.number == 1 && std::getenv("ZEPHLIT_TOUR_UNPACED") != nullptr) SetTargetFPS(0);
            if (f.scene == Scene::scoreScene) back = true;
            if (f.Is(Scene::titleMenu, 1)) capture(f, back, true);
            if (f.Is(Scene::titleMenu, 2)) capture(f, back, false);
            if (f.Is(Scene::titleMenu, 3)) f.Click(690, back ? 270 : 330);
            if (f.Is(Scene::scoreScene, 3)) f.Click(690, 390);
            if (f.Is(Scene::game, 20)) f.TapKey(KEY_UP);
            if (f.Is(Scene::game, 30) || f.Is(Scene::game, 34)) capture(f, true, true);
            if (f.Is(Scene::game, 31) || f.Is(Scene::game, 35)) capture(f, true, false);
            if (f.Is(Scene::game, 40)) f.TapKey(KEY_ESCAPE);
            if (f.Is(Scene::game, 45)) f.TapKey(KEY_UP);
            if (f.Is(Scene::game, 50)) f.TapKey(KEY_ESCAPE);
            if (f.Is(Scene::game, 55)) f.TapKey(KEY_ESCAPE);
        });
    EXPECT_TRUE(back);
    EXPECT_EQ(log.exitCode, 0);
    EXPECT_EQ(log.Count("LoadTexture"), 1);
    EXPECT_EQ(LoadedTextures(), 0);
    auto count = [&](const std::string &what) {
        int n = 0;
        for (size_t at = log.output.find(what); at != std::string::npos; at = log.output.find(what, at + 1))
            n++;
        return n;
    };
    EXPECT_EQ(count("Screenshot taken successfully"), 1);
    // Menu to play splits the first recording; the last one ends with the game.
    EXPECT_EQ(count("INFO: SYSTEM: Finish animated GIF recording"), 3);
}

// `nohup zephlit` starts the game with SIGHUP ignored, to outlive its terminal: a SIGHUP then
// ends nothing, while SIGTERM still ends the game as the pause screen's ESC does.
TEST(Faults, SignalIgnoredAtStartStaysIgnored)
{
    const int hangUpFrame = 10, terminateFrame = 40;
    int lastFrame = 0;
    signal(SIGHUP, SIG_IGN);
    RunLog log = RunGame([&](Frame &f) {
        if (f.scene != Scene::titleMenu) return;
        lastFrame = f.sceneFrame;
        if (f.sceneFrame == hangUpFrame) kill(getpid(), SIGHUP);
        if (f.sceneFrame == terminateFrame) kill(getpid(), SIGTERM);
        if (f.sceneFrame == terminateFrame + 30) f.Quit();
    });
    signal(SIGHUP, SIG_DFL);
    EXPECT_EQ(log.exitCode, 0);
    EXPECT_EQ(lastFrame, terminateFrame) << "the game ended on the ignored SIGHUP, or not on SIGTERM";
    EXPECT_EQ(log.output.find("SIGHUP received"), std::string::npos) << log.output;
    EXPECT_NE(log.output.find("INFO: SYSTEM: SIGTERM received: the game ends"), std::string::npos)
        << log.output;
}
