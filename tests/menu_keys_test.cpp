// The menu and the score board by keyboard: real keys through the X server, as a player's, which
// step the outline from button to button and press the outlined one.

#include "harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
const Rgb darkGreen = RgbOf(DARKGREEN);

const int menuButtonTop[] = { 250, 310, 370 }; // "Game Start", "Score Board", "Exit Game"
const int backButtonTop = 370;                 // the score board's "Back"
const int buttonLeft = 600, buttonCentreX = 690;

// What a frame shows: "menu 0" to "menu 2" for the outlined button of the menu, "board 0" for
// the score board's "Back", "-" after the scene's name where none is outlined, "play" in play.
std::string Shown(Frame &f)
{
    if (f.scene == Scene::game) return "play";
    bool board = f.scene == Scene::scoreScene;
    std::string outlined = "-";
    for (int b = 0; b < (board ? 1 : 3); b++)
    {
        int top = board ? backButtonTop : menuButtonTop[b];
        if (!(f.Pixel(buttonLeft + 2, top + 20) == darkGreen)) outlined = std::to_string(b);
    }
    return (board ? "board " : "menu ") + outlined;
}

// A step of the case: a key tapped (with Shift or Alt held around it: "Shift+Tab"), or the
// mouse moved onto a menu button ("mouse 1").
struct KeysCase
{
    const char *name;
    std::vector<std::string> steps;
    std::vector<std::string> shown; // after each step
};

void PrintTo(const KeysCase &c, std::ostream *os)
{
    *os << c.name;
}

int KeyNamed(const std::string &name)
{
    if (name == "Down") return KEY_DOWN;
    if (name == "Up") return KEY_UP;
    if (name == "Tab") return KEY_TAB;
    if (name == "Enter") return KEY_ENTER;
    if (name == "KpEnter") return KEY_KP_ENTER;
    if (name == "Space") return KEY_SPACE;
    if (name == "Esc") return KEY_ESCAPE;
    ADD_FAILURE() << "no key named " << name;
    return KEY_NULL;
}

// Pressed in one frame, let go in the next; shown three frames after the press: the next frame
// sees the key, the one after the outline or the click, and a click that changes the scene has
// the new scene drawn in the third.
void Press(Frame &f, const std::string &step, bool down)
{
    if (step.rfind("mouse ", 0) == 0)
    {
        if (down) f.RealPointerTo(buttonCentreX, menuButtonTop[std::stoi(step.substr(6))] + 20);
        return;
    }
    std::string key = step;
    int modifier = KEY_NULL;
    if (key.rfind("Shift+", 0) == 0) modifier = KEY_LEFT_SHIFT;
    if (key.rfind("Alt+", 0) == 0) modifier = KEY_LEFT_ALT;
    if (modifier != KEY_NULL) key = key.substr(key.find('+') + 1);
    if (down && modifier != KEY_NULL) f.RealKeyDown(modifier);
    if (down)
        f.RealKeyDown(KeyNamed(key));
    else
        f.RealKeyUp(KeyNamed(key));
    if (!down && modifier != KEY_NULL) f.RealKeyUp(modifier);
}

class MenuKeys : public ::testing::TestWithParam<KeysCase>
{
};

const KeysCase keysCases[] = {
    // Round at the ends both ways; the first step from nowhere outlines "Game Start".
    { "DownSteps", { "Down", "Down", "Down", "Down" }, { "menu 0", "menu 1", "menu 2", "menu 0" } },
    { "UpSteps", { "Up", "Up", "Up", "Up" }, { "menu 0", "menu 2", "menu 1", "menu 0" } },
    { "TabSteps", { "Tab", "Tab", "Tab", "Tab" }, { "menu 0", "menu 1", "menu 2", "menu 0" } },
    { "ShiftTabSteps",
      { "Shift+Tab", "Shift+Tab", "Shift+Tab", "Shift+Tab" },
      { "menu 0", "menu 2", "menu 1", "menu 0" } },
    // From each button the mouse outlined, each key steps on from there.
    { "StepsOnFromTheMouse",
      { "mouse 1", "Down", "mouse 2", "Up", "mouse 0", "Shift+Tab", "mouse 2", "Tab" },
      { "menu 1", "menu 2", "menu 2", "menu 1", "menu 0", "menu 2", "menu 2", "menu 0" } },
    // A mouse move takes the outline back under the pointer.
    { "MouseMoveTakesTheOutlineBack",
      { "Down", "Down", "mouse 0", "Down" },
      { "menu 0", "menu 1", "menu 0", "menu 1" } },
    // With nothing outlined the pressing keys do nothing.
    { "PressWithNoOutlineDoesNothing",
      { "Enter", "KpEnter", "Space", "Down", "Enter" },
      { "menu -", "menu -", "menu -", "menu 0", "play" } },
    { "KeypadEnterPresses", { "Down", "KpEnter" }, { "menu 0", "play" } },
    { "SpacePresses", { "Up", "Space" }, { "menu 0", "play" } },
    // The score board's "Back" by keyboard: outlined by the first step, pressed; back in the menu
    // "Exit Game" is under the pointer, where "Back" was.
    { "ScoreBoardBackByKeyboard",
      { "Down", "Down", "Enter", "Enter", "Up", "Down", "Space", "Up", "Up", "Enter" },
      { "menu 0", "menu 1", "board -", "board -", "board 0", "board 0", "menu 2", "menu 1", "menu 0",
        "play" } },
};
} // namespace

TEST_P(MenuKeys, OutlineAndPress)
{
    const KeysCase &c = GetParam();
    const int firstPress = 3, framesEach = 5, shownAfter = 3;
    std::vector<std::string> shown;
    int since = 0; // frames since the menu's first
    RunLog log = RunGame(
        [&](Frame &f) {
            if (f.scene == Scene::logo) return;
            since++;
            int n = since - firstPress;
            if (n < 0) return;
            size_t step = n / framesEach;
            if (step >= c.steps.size() || f.scene == Scene::game)
            {
                if (n % framesEach == shownAfter) shown.push_back(Shown(f));
                f.Quit();
                return;
            }
            if (n % framesEach == 0) Press(f, c.steps[step], true);
            if (n % framesEach == 1) Press(f, c.steps[step], false);
            if (n % framesEach == shownAfter) shown.push_back(Shown(f));
        },
        1000);

    EXPECT_EQ(log.exitCode, 0);
    EXPECT_EQ(shown, c.shown) << "what each step left shown";
}

INSTANTIATE_TEST_SUITE_P(MenuKeys, MenuKeys, ::testing::ValuesIn(keysCases),
                         [](const ::testing::TestParamInfo<KeysCase> &info) {
                             return std::string(info.param.name);
                         });
