// Presses shorter than a frame, sent as real X events (the server's test extension), so that they
// reach the game through its windowing library's own handlers in one poll, as a quick click, a
// touchpad's tap or an automation tool sends them.

#include "harness.h"
#include "playfield.h"
#include "xserver.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace
{
// What one frame saw of a key or the left button: P pressed (and down), D held, R released, .
// up.
char Seen(bool pressed, bool down, bool released)
{
    if (pressed) return down ? 'P' : '?';
    if (released) return down ? '?' : 'R';
    return down ? 'D' : '.';
}

char SeenKey(int key)
{
    return Seen(IsKeyPressed(key), IsKeyDown(key), IsKeyReleased(key));
}

char SeenButton()
{
    return Seen(IsMouseButtonPressed(MOUSE_BUTTON_LEFT), IsMouseButtonDown(MOUSE_BUTTON_LEFT),
                IsMouseButtonReleased(MOUSE_BUTTON_LEFT));
}

// `sent`: per menu frame, what goes to the server in that frame, before its poll, in order:
// v down, ^ up. `seen`: what the menu's frames from `firstFrame` on saw.
struct PressCase
{
    const char *name;
    std::map<int, std::string> sent;
    std::string seen;
};

void PrintTo(const PressCase &c, std::ostream *os)
{
    *os << c.name;
}

const int firstFrame = 10;

const PressCase pressCases[] = {
    { "a press alone", { { 10, "v" }, { 14, "^" } }, ".PDDDR.." },
    { "a press and its release in one poll", { { 10, "v^" } }, ".PR..." },
    { "two taps in one poll", { { 10, "v^v^" } }, ".PRPR.." },
    { "a release and a new press in one poll, held",
      { { 10, "v" }, { 13, "^v" }, { 17, "^" } },
      ".PDDRPDDR.." },
    { "a press, release and press in one poll", { { 10, "v^v" }, { 15, "^" } }, ".PRPDDR.." },
};

// NOTE: GLFW on X11 takes a second press of a key with the same server time (the same
// millisecond) as the first for an input method's duplicate and drops it. No hand presses a key
// twice in a millisecond; the tests' second press comes a little later, still in the same poll.
const unsigned long nextMillisecond = 2;

// Sends the frame's presses of `key` (or the left button when key is 0) to the server.
void Send(const std::string &presses, int key)
{
    bool pressedBefore = false;
    for (char press : presses)
    {
        bool down = press == 'v';
        if (key == 0)
            xserver::LeftButton(down);
        else
            xserver::Key(key, down, down && pressedBefore ? nextMillisecond : 0);
        pressedBefore |= down;
    }
}

// Runs the menu, sending each case's presses, and returns what the frames saw.
std::string SeenOnTheMenu(const PressCase &c, int key)
{
    std::string seen;
    int lastFrame = firstFrame + (int)c.seen.size() - 1;
    RunGame([&](Frame &f) {
        if (f.scene != Scene::titleMenu) return;
        int n = f.sceneFrame;
        // Off the buttons, so that a click on the menu does nothing.
        if (n == 1) xserver::PointerTo(10, 10);
        if (n >= firstFrame) seen += key == 0 ? SeenButton() : SeenKey(key);
        auto sent = c.sent.find(n);
        if (sent != c.sent.end()) Send(sent->second, key);
        if (n >= lastFrame) f.Quit();
    });
    return seen;
}
} // namespace

class ShortPresses : public testing::TestWithParam<PressCase>
{
};

INSTANTIATE_TEST_SUITE_P(Presses, ShortPresses, testing::ValuesIn(pressCases),
                         [](const testing::TestParamInfo<PressCase> &info) {
                             std::string name;
                             for (const char *c = info.param.name; *c; c++)
                                 if (isalnum((unsigned char)*c)) name += *c;
                             return name;
                         });

TEST_P(ShortPresses, EachKeyPressIsSeenOnceInItsOwnFrame)
{
    EXPECT_EQ(SeenOnTheMenu(GetParam(), KEY_UP), GetParam().seen);
}

TEST_P(ShortPresses, EachClickIsSeenOnceInItsOwnFrame)
{
    EXPECT_EQ(SeenOnTheMenu(GetParam(), 0), GetParam().seen);
}

TEST(Presses, AQuickClickIsSeenWhereItWasMadeAndThePointerMovesOnAfter)
{
    Vector2 atPress{ -1, -1 }, after{ -1, -1 };
    std::string seen;
    RunGame([&](Frame &f) {
        if (f.scene != Scene::titleMenu) return;
        int n = f.sceneFrame;
        if (n == 11) atPress = GetMousePosition();
        if (n == 12) after = GetMousePosition();
        if (n >= 11) seen += SeenButton();
        if (n == 10)
        {
            // Above "Score Board"'s top, away from every button: a click there does nothing.
            xserver::PointerTo(100, 100);
            xserver::LeftButton(true);
            xserver::PointerTo(300, 120);
            xserver::LeftButton(false);
            xserver::PointerTo(350, 140);
        }
        if (n == 13) f.Quit();
    });
    EXPECT_EQ(seen, "PR.");
    EXPECT_EQ(atPress.x, 100);
    EXPECT_EQ(atPress.y, 100);
    EXPECT_EQ(after.x, 350);
    EXPECT_EQ(after.y, 140);
}

// The same presses, acting on the game: each is one click, one jump or one pause.
TEST(Presses, AQuickClickOnGameStartsEdgePixelStartsPlay)
{
    int menuFrames = 0;
    RunGame([&](Frame &f) {
        if (f.scene == Scene::titleMenu)
        {
            menuFrames = f.sceneFrame;
            if (f.sceneFrame == 5)
            {
                xserver::PointerTo(600, 250); // the button's top-left pixel
                xserver::LeftButton(true);
                xserver::LeftButton(false);
            }
        }
        if (f.scene == Scene::game) f.Quit();
        if (f.Is(Scene::titleMenu, 20)) f.Quit();
    });
    EXPECT_EQ(menuFrames, 6) << "the click sent in menu frame 5 starts play in frame 6";
}

TEST(Presses, AQuickUpIsOneJumpAndAQuickEscapePauses)
{
    std::map<int, int> top;
    bool pausedAfterEscape = false;
    const int jumpFrame = 11;
    RunGame([&](Frame &f) {
        if (f.Is(Scene::titleMenu, 2)) f.Click(690, 270);
        if (f.scene != Scene::game) return;
        int n = f.sceneFrame;
        top[n] = BirdTop(f);
        if (n == jumpFrame - 1)
        {
            xserver::Key(KEY_UP, true);
            xserver::Key(KEY_UP, false);
        }
        if (n == 60)
        {
            xserver::Key(KEY_ESCAPE, true);
            xserver::Key(KEY_ESCAPE, false);
        }
        if (n == 62) pausedAfterEscape = Paused(f);
        if (n == 63) f.Quit();
    });
    EXPECT_GT(top[jumpFrame], top[jumpFrame - 1]);
    EXPECT_EQ(top[jumpFrame + 29], top[jumpFrame] - 87);
    EXPECT_TRUE(pausedAfterEscape);
}

TEST(Presses, AQuickReleaseAndPressOfAHeldUpJumpsAgain)
{
    std::map<int, int> top;
    RunGame([&](Frame &f) {
        if (f.Is(Scene::titleMenu, 2)) f.Click(690, 270);
        if (f.scene != Scene::game) return;
        int n = f.sceneFrame;
        top[n] = BirdTop(f);
        if (n == 10) xserver::Key(KEY_UP, true); // jumps in frame 11
        if (n == 30)
        {
            // Still rising; the new press jumps in frame 32, after frame 31 saw the release.
            xserver::Key(KEY_UP, false);
            xserver::Key(KEY_UP, true, nextMillisecond);
        }
        if (n == 62)
        {
            xserver::Key(KEY_UP, false);
            f.Quit();
        }
    });
    // A jump sets the speed to 6 up, so the second one peaks 87 pixels above its own frame.
    EXPECT_EQ(top[32 + 29], top[32] - 87);
}
