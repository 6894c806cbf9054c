// The game played with a gamepad: stand-in evdev pads (support/pads/evdev_pads.c) that GLFW finds under
// /dev/input and maps with its own database, read by the real raylib. A pad's event sent in a
// frame's hook is read at that frame's poll, so the next frame's Update sees what it gave.

#include "harness.h"
#include "pads/evdev_pads.h"
#include "playfield.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <vector>

namespace
{
const Rgb darkGreen = RgbOf(DARKGREEN);

const int noButton = -1;
const int menuButtonTop[] = { 250, 310, 370 }; // "Game Start", "Score Board", "Exit Game"
const int backButtonTop = 370;                 // the score board's "Back"
const int buttonLeft = 600;

// The button of the menu (0-2) or the score board (0) whose outline shows, from a pixel of its
// left strip.
int Outlined(Frame &f)
{
    int outlined = noButton;
    int count = f.scene == Scene::scoreScene ? 1 : 3;
    for (int b = 0; b < count; b++)
    {
        int top = f.scene == Scene::scoreScene ? backButtonTop : menuButtonTop[b];
        if (!(f.Pixel(buttonLeft + 2, top + 20) == darkGreen)) outlined = b;
    }
    return outlined;
}

// A pad's input, sent in a frame's hook.
enum class Pad
{
    a,
    b,
    start,
    dpadUp,
    dpadDown,
    stickUp,
    stickDown,
};

void Press(int slot, Pad input, bool down)
{
    switch (input)
    {
    case Pad::a: TestPadKey(slot, BTN_A, down); break;
    case Pad::b: TestPadKey(slot, BTN_B, down); break;
    case Pad::start: TestPadKey(slot, BTN_START, down); break;
    case Pad::dpadUp: TestPadAxis(slot, ABS_HAT0Y, down ? -1 : 0); break;
    case Pad::dpadDown: TestPadAxis(slot, ABS_HAT0Y, down ? 1 : 0); break;
    case Pad::stickUp: TestPadAxis(slot, ABS_Y, down ? -32768 : 0); break;
    case Pad::stickDown: TestPadAxis(slot, ABS_Y, down ? 32767 : 0); break;
    }
}

// Pressed in this frame's hook and let go in the next one's: the shortest press a pad gives.
struct Step
{
    Scene scene;
    int sceneFrame;
    Pad input;
    int visit = 1; // of that scene, counted from 1
    int slot = 0;
};

// Presses each step's input in its frame and lets it go a frame later; also hands every frame
// to `look`.
RunLog PlaySteps(const std::vector<Step> &steps, const FrameHook &look, int maxFrames = 3000)
{
    std::vector<std::pair<int, Pad>> toRelease;
    std::map<Scene, int> visits;
    return RunGame(
        [&](Frame &f) {
            if (f.sceneFrame == 1) visits[f.scene]++;
            for (const auto &held : toRelease)
                Press(held.first, held.second, false);
            toRelease.clear();
            for (const Step &s : steps)
                if (f.Is(s.scene, s.sceneFrame) && visits[f.scene] == s.visit)
                {
                    Press(s.slot, s.input, true);
                    toRelease.push_back({ s.slot, s.input });
                }
            look(f);
        },
        maxFrames);
}

// The play frames (numbered within play) in which the bird, resting on the floor, was seen
// to jump: it leaves the floor in the frame after.
std::set<int> JumpsFromTheFloor(const std::map<int, int> &top)
{
    std::set<int> jumps;
    for (const auto &t : top)
    {
        auto after = top.find(t.first + 1);
        if (t.second == 860 && after != top.end() && after->second < 860) jumps.insert(t.first);
    }
    return jumps;
}

// One jump from rest, as the Up key gives it: 87 pixels up, peaking 29 frames later.
void ExpectOneJumpFrom(const std::map<int, int> &top, int jump)
{
    SCOPED_TRACE("jump seen in play frame " + std::to_string(jump));
    EXPECT_EQ(top.at(jump + 1), 854);
    EXPECT_EQ(top.at(jump + 29), 773);
    EXPECT_EQ(top.at(jump + 30), 773);
}

// A pad's A pressed in play frame `at` and let go in the next: a tap.
struct Tap
{
    int at;
    int slot;
};

// A round started with a click on "Game Start", the pads' taps given in play and the bird's top
// recorded in each play frame; `each` runs in every play frame too. The game quits in play frame
// `quitAt`.
RunLog PlayWithTaps(const std::vector<Tap> &taps, std::map<int, int> &top, int quitAt, int maxFrames,
                    const std::function<void(Frame &f, int n)> &each = nullptr)
{
    return RunGame(
        [&](Frame &f) {
            if (f.Is(Scene::titleMenu, 2)) f.Click(690, 270);
            if (f.scene != Scene::game) return;
            int n = f.sceneFrame;
            top[n] = BirdTop(f);
            for (const Tap &tap : taps)
            {
                if (n == tap.at) TestPadKey(tap.slot, BTN_A, 1);
                if (n == tap.at + 1) TestPadKey(tap.slot, BTN_A, 0);
            }
            if (each) each(f, n);
            if (n == quitAt) f.Quit();
        },
        maxFrames);
}

class Gamepad : public ::testing::Test
{
protected:
    void SetUp() override { TestPadsOn(); }
};
} // namespace

TEST_F(Gamepad, AWholeRoundByPadAlone)
{
    TestPadPlug(0, TEST_PAD_VERSION);
    const Scene menu = Scene::titleMenu, play = Scene::game;
    std::vector<Step> steps = {
        // Menu: down from nowhere to "Game Start", down twice more, down round to the top,
        // up round to the bottom, up twice, A.
        { menu, 2, Pad::dpadDown },
        { menu, 4, Pad::stickDown },
        { menu, 6, Pad::dpadDown },
        { menu, 8, Pad::dpadDown },
        { menu, 10, Pad::stickUp },
        { menu, 12, Pad::dpadUp },
        { menu, 14, Pad::stickUp },
        { menu, 16, Pad::a },
        // Play, the bird on the floor from frame 66: d-pad up, A (held, below), the stick.
        { play, 100, Pad::dpadUp },
        { play, 260, Pad::stickUp },
        // Start pauses, A resumes, B pauses, Start ends the game.
        { play, 340, Pad::start },
        { play, 350, Pad::a },
        { play, 360, Pad::b },
        { play, 370, Pad::start },
    };
    std::map<int, int> outlined, top;
    std::map<int, bool> paused;
    RunLog log = PlaySteps(
        steps,
        [&](Frame &f) {
            if (f.scene == menu) outlined[f.sceneFrame] = Outlined(f);
            if (f.scene != play) return;
            int n = f.sceneFrame;
            // A held down for 20 frames gives one jump.
            if (n == 180) Press(0, Pad::a, true);
            if (n == 200) Press(0, Pad::a, false);
            top[n] = BirdTop(f);
            paused[n] = Paused(f);
        },
        1000);

    EXPECT_EQ(log.exitCode, 0);
    const std::map<int, int> expectedOutline = { { 2, noButton }, { 3, 0 },  { 5, 1 },  { 7, 2 },
                                                 { 9, 0 },        { 11, 2 }, { 13, 1 }, { 15, 0 } };
    for (const auto &e : expectedOutline)
        EXPECT_EQ(outlined[e.first], e.second) << "menu frame " << e.first;
    EXPECT_EQ(outlined.rbegin()->first, 17) << "A after frame 16 acts in frame 17, the menu's last";
    ASSERT_FALSE(top.empty()) << "A did not start the game";

    EXPECT_EQ(JumpsFromTheFloor(top), (std::set<int>{ 101, 181, 261 }));
    for (int jump : { 101, 181, 261 })
        ExpectOneJumpFrom(top, jump);
    EXPECT_FALSE(paused[340]);
    EXPECT_TRUE(paused[341]);
    EXPECT_TRUE(paused[350]);
    EXPECT_FALSE(paused[351]);
    EXPECT_TRUE(paused[361]);
    EXPECT_EQ(top.rbegin()->first, 371) << "Start on the pause screen ends the game in the next frame";
}

// A press given in the frame right after another of the same key is a press of its own: one
// pad's B pauses and another's Start, in the very next frame, ends the game from the pause screen.
TEST_F(Gamepad, PressesInConsecutiveFramesEachCount)
{
    TestPadPlug(0, TEST_PAD_VERSION);
    TestPadPlug(1, TEST_PAD_VERSION);
    const Scene menu = Scene::titleMenu, play = Scene::game;
    // A first points at "Game Start", then presses it.
    std::vector<Step> steps = {
        { menu, 2, Pad::a }, { menu, 4, Pad::a }, { play, 100, Pad::b }, { play, 101, Pad::start, 1, 1 }
    };
    std::map<int, bool> paused;
    RunLog log = PlaySteps(
        steps,
        [&](Frame &f) {
            if (f.scene == play) paused[f.sceneFrame] = Paused(f);
        },
        1000);

    EXPECT_EQ(log.exitCode, 0);
    ASSERT_FALSE(paused.empty()) << "A did not start the game";
    EXPECT_TRUE(paused[101]);
    EXPECT_EQ(paused.rbegin()->first, 102) << "Start right after B did not end the game";
}

TEST_F(Gamepad, ScoreBoardByPadWithTheMouseWorkingBeside)
{
    TestPadPlug(0, TEST_PAD_VERSION);
    const Scene menu = Scene::titleMenu, board = Scene::scoreScene;
    std::vector<Step> steps = {
        // The pad steps on from the button under the mouse, and the mouse from where the pad left it.
        { menu, 4, Pad::dpadUp },
        { menu, 8, Pad::dpadDown },
        { menu, 10, Pad::a },
        // A first points at "Back", then presses it.
        { board, 3, Pad::a },
        { board, 5, Pad::a },
        // Back in the menu with the pointer on "Exit Game": up, A, and B leaves the board.
        { menu, 3, Pad::stickUp, 2 },
        { menu, 5, Pad::a, 2 },
        { board, 3, Pad::b, 2 },
        // The pointer on "Score Board" again: down to "Exit Game", A ends the game.
        { menu, 3, Pad::dpadDown, 3 },
        { menu, 5, Pad::a, 3 },
    };
    std::map<Scene, int> visits;
    std::map<std::pair<int, int>, int> menuOutline, boardOutline; // (visit, frame)
    RunLog log = PlaySteps(
        steps,
        [&](Frame &f) {
            if (f.sceneFrame == 1) visits[f.scene]++;
            if (f.Is(menu, 2) && visits[menu] == 1) f.MouseTo(690, 390);
            if (f.Is(menu, 6) && visits[menu] == 1) f.MouseTo(690, 270);
            if (f.scene == menu) menuOutline[{ visits[menu], f.sceneFrame }] = Outlined(f);
            if (f.scene == board) boardOutline[{ visits[board], f.sceneFrame }] = Outlined(f);
        },
        1000);

    EXPECT_EQ(log.exitCode, 0);
    EXPECT_EQ(visits[menu], 3);
    EXPECT_EQ(visits[board], 2);
    const std::map<std::pair<int, int>, int> expectedMenu = {
        { { 1, 3 }, 2 }, { { 1, 5 }, 1 }, { { 1, 7 }, 0 }, { { 1, 9 }, 1 }, { { 1, 11 }, 1 },
        { { 2, 1 }, 2 }, { { 2, 4 }, 1 }, { { 3, 1 }, 1 }, { { 3, 4 }, 2 },
    };
    for (const auto &e : expectedMenu)
        EXPECT_EQ(menuOutline[e.first], e.second)
            << "menu visit " << e.first.first << " frame " << e.first.second;
    EXPECT_EQ(menuOutline.rbegin()->first, std::make_pair(3, 6)) << "A on \"Exit Game\" ends the game";
    EXPECT_EQ(boardOutline[std::make_pair(1, 2)], noButton);
    EXPECT_EQ(boardOutline[std::make_pair(1, 4)], 0);
    EXPECT_EQ(boardOutline.count(std::make_pair(1, 7)), 0u) << "A on \"Back\" leaves in the next frame";
    EXPECT_EQ(boardOutline.count(std::make_pair(2, 5)), 0u) << "B leaves in the next frame";
}

TEST_F(Gamepad, PadsPluggedInAndOutWhileTheGameRuns)
{
    // Slot 0 is a pad that GLFW's mappings do not know: it is there but gives nothing.
    const int unknownVersion = 0x0001;
    const std::vector<Tap> taps = {
        { 80, 0 },  // nothing plugged in yet
        { 100, 1 }, // the first pad, plugged in at 90
        { 180, 0 }, // the unknown pad
        { 260, 2 }, // a second known pad beside the first
        { 430, 2 }, // pulled out at 420
        { 500, 2 }, // plugged in again at 440
    };
    std::map<int, int> top;
    std::map<int, bool> paused;
    RunLog log = PlayWithTaps(taps, top, 580, 1500, [&](Frame &f, int n) {
        paused[n] = Paused(f);
        if (n == 90) TestPadPlug(1, TEST_PAD_VERSION);
        if (n == 150) TestPadPlug(0, unknownVersion);
        if (n == 150) TestPadPlug(2, TEST_PAD_VERSION);
        // Pulled out with A held down: one jump, and nothing is left held.
        if (n == 340) TestPadKey(1, BTN_A, 1);
        if (n == 345) TestPadUnplug(1);
        if (n == 420) TestPadUnplug(2);
        if (n == 420) TestPadUnplug(0);
        if (n == 440) TestPadPlug(2, TEST_PAD_VERSION);
    });

    EXPECT_EQ(log.exitCode, 0);
    EXPECT_EQ(JumpsFromTheFloor(top), (std::set<int>{ 101, 261, 341, 501 }));
    for (const auto &p : paused)
        EXPECT_FALSE(p.second) << "paused in play frame " << p.first;
}

namespace
{
// The stand-in's stick (-32768..32767) at `fraction` of the way from its middle to one end, as
// GLFW scales it back to -1..1.
int StickAt(float fraction)
{
    return (int)std::lround((fraction + 1.0f) / 2.0f * 65535.0f) - 32768;
}

// One pad axis held at each level in turn, some frames each, in the menu; the button outlined at
// the end of each level.
struct Level
{
    int value;
    int outlined;
};

struct HeldCase
{
    const char *name;
    int axis;
    std::vector<Level> levels;
};

void PrintTo(const HeldCase &c, std::ostream *os)
{
    *os << c.name;
}

class GamepadHeld : public ::testing::TestWithParam<HeldCase>
{
protected:
    void SetUp() override { TestPadsOn(); }
};

const int pushed = 32767;
const HeldCase heldCases[] = {
    // Held down for a while, the d-pad or the stick steps once; let go and pushed again, once more.
    { "DpadHeldStepsOnce", ABS_HAT0Y, { { 1, 0 }, { 1, 0 }, { 0, 0 }, { 1, 1 }, { 1, 1 } } },
    { "StickHeldStepsOnce", ABS_Y, { { pushed, 0 }, { pushed, 0 }, { 0, 0 }, { pushed, 1 }, { pushed, 1 } } },
    // The stick presses past half way and lets go only once back under 0.3: between the two it
    // stays as it was.
    { "StickBetweenItsThresholdsKeepsWhatItHeld",
      ABS_Y,
      { { StickAt(0.4f), noButton },
        { StickAt(0.6f), 0 },
        { StickAt(0.4f), 0 },
        { StickAt(0.6f), 0 },
        { StickAt(0.2f), 0 },
        { StickAt(0.6f), 1 } } },
    // The same upwards: from no button up outlines the last one, then steps towards the first.
    { "DpadUpHeldStepsOnce", ABS_HAT0Y, { { -1, 2 }, { -1, 2 }, { 0, 2 }, { -1, 1 }, { -1, 1 } } },
    { "StickUpHeldStepsOnce",
      ABS_Y,
      { { -pushed, 2 }, { -pushed, 2 }, { 0, 2 }, { -pushed, 1 }, { -pushed, 1 } } },
    { "StickUpBetweenItsThresholdsKeepsWhatItHeld",
      ABS_Y,
      { { StickAt(-0.4f), noButton },
        { StickAt(-0.6f), 2 },
        { StickAt(-0.4f), 2 },
        { StickAt(-0.6f), 2 },
        { StickAt(-0.2f), 2 },
        { StickAt(-0.6f), 1 } } },
};
} // namespace

TEST_P(GamepadHeld, InTheMenuEachPushStepsOneButton)
{
    const HeldCase &c = GetParam();
    const int firstFrame = 4, framesEach = 8;
    TestPadPlug(0, TEST_PAD_VERSION);
    std::vector<int> outlined;
    RunLog log = RunGame(
        [&](Frame &f) {
            if (f.scene != Scene::titleMenu) return;
            int n = f.sceneFrame - firstFrame;
            if (n < 0) return;
            int level = n / framesEach;
            if (level >= (int)c.levels.size())
            {
                f.Quit();
                return;
            }
            if (n % framesEach == 0) TestPadAxis(0, c.axis, c.levels[level].value);
            if (n % framesEach == framesEach - 1) outlined.push_back(Outlined(f));
        },
        1000);

    EXPECT_EQ(log.exitCode, 0);
    std::vector<int> expected;
    for (const Level &l : c.levels)
        expected.push_back(l.outlined);
    EXPECT_EQ(outlined, expected) << "the button outlined at the end of each level (-1: none)";
}

INSTANTIATE_TEST_SUITE_P(Gamepad, GamepadHeld, ::testing::ValuesIn(heldCases),
                         [](const ::testing::TestParamInfo<HeldCase> &info) {
                             return std::string(info.param.name);
                         });

// As many pads as raylib has slots for, each plugged in beside the others: each one's A jumps.
TEST_F(Gamepad, EveryOneOfFourPadsPlays)
{
    for (int slot = 0; slot < TEST_PAD_SLOTS; slot++)
        TestPadPlug(slot, TEST_PAD_VERSION);
    static_assert(TEST_PAD_SLOTS == 4, "a tap for each slot");
    const std::vector<Tap> taps = { { 100, 0 }, { 180, 1 }, { 260, 2 }, { 340, 3 } };
    std::map<int, int> top;
    RunLog log = PlayWithTaps(taps, top, 420, 1000);

    EXPECT_EQ(log.exitCode, 0);
    EXPECT_EQ(JumpsFromTheFloor(top), (std::set<int>{ 101, 181, 261, 341 }));
}

// What the pads gave is let go once: a key the player then holds on the keyboard stays held.
TEST_F(Gamepad, KeyHeldOnTheKeyboardAfterPadPressesStaysHeld)
{
    const int upKey = 265; // raylib's KEY_UP: linux/input-event-codes.h gives the name another number
    TestPadPlug(0, TEST_PAD_VERSION);
    std::vector<int> upLetGoAt;
    RunLog log = RunGame(
        [&](Frame &f) {
            if (f.Is(Scene::titleMenu, 2)) f.Click(690, 270);
            if (f.scene != Scene::game) return;
            int n = f.sceneFrame;
            // The pad's A is the Up key in play.
            if (n == 80 || n == 90) TestPadKey(0, BTN_A, 1);
            if (n == 81 || n == 91) TestPadKey(0, BTN_A, 0);
            if (n == 100) f.RealKeyDown(upKey);
            if (n > 101 && n <= 130 && !IsKeyDown(upKey)) upLetGoAt.push_back(n);
            if (n == 130) f.RealKeyUp(upKey);
            if (n == 140) f.Quit();
        },
        1000);

    EXPECT_EQ(log.exitCode, 0);
    EXPECT_TRUE(upLetGoAt.empty()) << "Up, held on the keyboard from play frame 100, read as let go in frame "
                                   << upLetGoAt.front();
}
