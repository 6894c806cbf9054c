/*
 * Drives the main menu frame by frame and checks what it draws, how it answers the pointer and how
 * it leaves. Tests pass RunGame or RunGameIn a hook that gets the current Frame, reads its pixels
 * and sends input for the next frame's update, so an action and its check sit in different frames.
 * A run ends through Quit or the menu's own exit button. Results that must outlive the run are
 * kept in locals captured by reference or come from the returned RunLog.
 */
#include "harness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace
{
const Rgb black = RgbOf(BLACK);
const Rgb darkGreen = RgbOf(DARKGREEN);
const Rgb darkBrown = RgbOf(DARKBROWN);

const int noButton = -1;
const char *const labels[] = { "Game Start", "Score Board", "Exit Game" };
// Buttons are 40 pixels high with 20 between them: the first fills rows 250 to 289, the next
// starts at 310.
const int buttonTop[] = { 250, 310, 370 };
const int buttonLeft = 600;

// A point inside each button's left outline strip, away from its label.
int OutlineProbeY(int button)
{
    // Halfway down the button, so button 1 is probed at y = 330, well clear of its corners.
    return buttonTop[button] + 20;
}

// The frame's outline state of each button, read from a pixel of its left strip.
int HoveredButton(Frame &f)
{
    int hovered = noButton;
    // Anything but plain dark green counts as outlined, whatever the exact shade. If several
    // buttons differ, the highest index is returned.
    for (int b = 0; b < 3; b++)
        if (!(f.Pixel(buttonLeft + 2, OutlineProbeY(b)) == darkGreen)) hovered = b;
    return hovered;
}

// Allows one step per channel, because blending on the graphics side may round differently from
// the integer sums used here.
bool Near(Rgb a, Rgb b)
{
    return std::abs(a.r - b.r) <= 1 && std::abs(a.g - b.g) <= 1 && std::abs(a.b - b.b) <= 1;
}
} // namespace

TEST(Menu, ShowsCaptionPictureAndThreeButtons)
{
    Image picture = LoadImage("Assets/birddrawing.png");
    ASSERT_NE(picture.data, nullptr);
    // Drawn at (400, 80) it must leave the caption and the buttons clear.
    EXPECT_LE(400 + picture.width, buttonLeft);
    EXPECT_LE(80 + picture.height, 185);
    int width = 0, height = 0;
    std::string title;

    RunGame([&](Frame &f) {
        if (!f.Is(Scene::titleMenu, 1)) return;
        title = f.WindowTitle();
        f.WindowSize(&width, &height);

        // The search ends at x = 599 because the button labels, which start further right, have
        // the same colour.
        Box caption = f.Find(darkBrown, Box{ 0, 182, 599, 449 });
        EXPECT_EQ(caption.left, 240);
        EXPECT_EQ(caption.top, 185);

        // The cast takes four bytes a pixel, so the picture has to load as 8-bit RGBA.
        Color *pixels = (Color *)picture.data;
        int mismatches = 0;
        for (int y = 0; y < picture.height; y++)
            for (int x = 0; x < picture.width; x++)
            {
                Color p = pixels[y * picture.width + x];
                // Opaque pixels must arrive unchanged. All others are expected to leave the
                // background black, which holds for full transparency; a half-transparent coloured
                // pixel would blend and count as a mismatch.
                Rgb expected = p.a == 255 ? RgbOf(p) : black;
                mismatches += !(f.Pixel(400 + x, 80 + y) == expected);
            }
        EXPECT_EQ(mismatches, 0);
        EXPECT_EQ(f.Pixel(399, 80), black);

        // Each label is centred in the 180-pixel button: Game Start is 114 wide, so it starts at
        // 600 + (180 - 114) / 2 = 633.
        const int labelLeft[] = { 633, 625, 642 };
        for (int b = 0; b < 3; b++)
        {
            SCOPED_TRACE(labels[b]);
            int top = buttonTop[b];
            EXPECT_EQ(f.Pixel(600, top), darkGreen);
            EXPECT_EQ(f.Pixel(779, top + 39), darkGreen);
            EXPECT_EQ(f.Pixel(780, top + 39), black);
            EXPECT_EQ(f.Pixel(779, top + 40), black);
            Box label = f.Find(darkBrown, Box{ 600, top, 779, top + 39 });
            EXPECT_EQ(label.left, labelLeft[b]);
            // The label's text starts at y = top + 10; the font's capitals begin one glyph row
            // (2 pixels at size 20) below that.
            EXPECT_EQ(label.top, top + 10 + 2);
            EXPECT_LT(label.bottom, top + 30);
        }
        EXPECT_EQ(HoveredButton(f), noButton);
        f.Quit();
    });
    UnloadImage(picture);
    EXPECT_EQ(title, "Zephlit Main Menu");
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 450);
}

TEST(Menu, LabelsMeasureAsTheLayoutExpects)
{
    // MeasureText uses raylib's default font, which is loaded with the window, so it is called
    // from inside a run. The widths are the ones behind labelLeft above.
    RunGame([&](Frame &f) {
        EXPECT_EQ(MeasureText("Game Start", 20), 114);
        EXPECT_EQ(MeasureText("Score Board", 20), 130);
        EXPECT_EQ(MeasureText("Exit Game", 20), 96);
        f.Quit();
    });
}

struct PointerCase
{
    int x, y;
    int hovered;
};

void PrintTo(const PointerCase &c, std::ostream *os)
{
    *os << "(" << c.x << ", " << c.y << ")";
}

class MenuPointer : public ::testing::TestWithParam<PointerCase>
{
};

std::string PointerName(const ::testing::TestParamInfo<PointerCase> &info)
{
    // Gives names such as At780x290. GoogleTest accepts only letters, digits and underscores and
    // needs names to be unique, so a negative or repeated point would not do.
    return "At" + std::to_string(info.param.x) + "x" + std::to_string(info.param.y);
}

// Each edge of a button counts as on it; one pixel further does not.
INSTANTIATE_TEST_SUITE_P(
    EdgesOfEachButton, MenuPointer,
    ::testing::Values(PointerCase{ 600, 250, 0 }, PointerCase{ 780, 290, 0 },
                      PointerCase{ 781, 290, noButton }, PointerCase{ 780, 291, noButton },
                      PointerCase{ 599, 270, noButton }, PointerCase{ 690, 249, noButton },
                      PointerCase{ 690, 309, noButton }, PointerCase{ 690, 310, 1 },
                      PointerCase{ 780, 350, 1 }, PointerCase{ 600, 370, 2 }, PointerCase{ 780, 410, 2 },
                      PointerCase{ 690, 411, noButton }, PointerCase{ 300, 300, noButton }),
    PointerName);

TEST_P(MenuPointer, OutlineShowsOnTheButtonUnderThePointer)
{
    const PointerCase c = GetParam();
    RunGame([&](Frame &f) {
        if (f.Is(Scene::titleMenu, 3)) f.MouseTo(c.x, c.y);
        // The outline appears in the first frame whose Update sees the pointer there.
        if (f.Is(Scene::titleMenu, 4))
        {
            // The hover area reaches one pixel past the drawn button: (780, 290) still counts for
            // button 0, whose last drawn pixel is (779, 289).
            EXPECT_EQ(HoveredButton(f), c.hovered);
            f.MouseTo(300, 300);
        }
        if (f.Is(Scene::titleMenu, 5))
        {
            EXPECT_EQ(HoveredButton(f), noButton);
            f.Quit();
        }
    });
}

TEST(Menu, OutlineIsTranslucentBlackSixPixelsThickWithCornersNoDarkerThanSides)
{
    RunGame([&](Frame &f) {
        if (f.Is(Scene::titleMenu, 1)) f.MouseTo(700, 330);
        if (!f.Is(Scene::titleMenu, 2)) return;
        // BLACK at alpha 76 over DARKGREEN.
        const Rgb outline{ 0, 117 * (255 - 76) / 255, 44 * (255 - 76) / 255 };
        const int top = 310, bottom = 349, left = 600, right = 779;
        // Corners are where two sides could overlap. Blended twice, green would fall from 82 to 57
        // there, far outside what Near accepts. The other points lie on the innermost of the six
        // outline rows or columns.
        for (auto [x, y] : { std::pair{ left, top },
                             { right, top },
                             { left, bottom },
                             { right, bottom }, // corners
                             { left + 5, top + 20 },
                             { right - 5, top + 20 },
                             { 610, top + 5 },
                             { 610, bottom - 5 } })
        {
            SCOPED_TRACE(::testing::Message() << "at (" << x << ", " << y << ")");
            // The expected colour works out as (0, 82, 30); blue is 30.9 cut down by the integer
            // division, so a rendered 31 must pass too.
            EXPECT_TRUE(Near(f.Pixel(x, y), outline)) << f.Pixel(x, y);
        }
        // The seventh pixel in is plain again and the one outside stays black, so the outline is
        // exactly six wide and lies within the button.
        EXPECT_EQ(f.Pixel(left + 6, top + 20), darkGreen);
        EXPECT_EQ(f.Pixel(610, top + 6), darkGreen);
        EXPECT_EQ(f.Pixel(left - 1, top + 20), black);
        f.Quit();
    });
}

struct ClickCase
{
    const char *name;
    int x, y;
    // Scene expected one frame after the press is seen; not compared when exits is set.
    Scene next;
    bool exits;
};

void PrintTo(const ClickCase &c, std::ostream *os)
{
    *os << c.name;
}

class MenuClick : public ::testing::TestWithParam<ClickCase>
{
};

INSTANTIATE_TEST_SUITE_P(Buttons, MenuClick,
                         ::testing::Values(ClickCase{ "GameStart", 690, 270, Scene::game, false },
                                           ClickCase{ "ScoreBoard", 690, 330, Scene::scoreScene, false },
                                           ClickCase{ "ExitGame", 690, 390, Scene::titleMenu, true },
                                           ClickCase{ "NoButton", 300, 300, Scene::titleMenu, false },
                                           ClickCase{ "GapBetweenButtons", 690, 300, Scene::titleMenu,
                                                      false }),
                         [](const auto &info) {
                             return std::string(info.param.name);
                         });

TEST_P(MenuClick, PressActsInTheFrameAfterItIsPolled)
{
    const ClickCase c = GetParam();
    // Number of the frame whose update sees the press, 0 until it is sent. With 120 splash frames,
    // menu frame 5 is number 125, so clickFrame is 126, the next scene is read in 127 and the run
    // is ended in 136.
    int clickFrame = 0;
    Scene after = Scene::logo;
    RunLog log = RunGame([&](Frame &f) {
        if (f.Is(Scene::titleMenu, 5))
        {
            f.Click(c.x, c.y);
            clickFrame = f.number + 1;
        }
        if (clickFrame > 0 && f.number == clickFrame + 1) after = f.scene;
        if (clickFrame > 0 && f.number == clickFrame + 10) f.Quit();
    });
    EXPECT_EQ(log.exitCode, 0);
    if (c.exits)
    {
        // The frame that saw the press is the last one drawn.
        EXPECT_EQ(log.frames, clickFrame);
    }
    else
    {
        EXPECT_EQ(after, c.next);
        EXPECT_EQ(log.frames, clickFrame + 10);
    }
}

TEST(Menu, HeldButtonDraggedOntoGameStartDoesNotStart)
{
    Scene last = Scene::logo;
    RunGame([&](Frame &f) {
        last = f.scene;
        if (f.Is(Scene::titleMenu, 3))
        {
            // Pressed away from the buttons: menu frame 4 sees the press there, so over Game Start
            // the button is only held and then released.
            f.MouseTo(300, 300);
            f.MouseDown();
        }
        if (f.Is(Scene::titleMenu, 6)) f.MouseTo(690, 270);
        if (f.Is(Scene::titleMenu, 10)) f.MouseUp();
        if (f.Is(Scene::titleMenu, 20)) f.Quit();
    });
    EXPECT_EQ(last, Scene::titleMenu);
}

TEST(Menu, PressOnGameStartReleasedElsewhereStillStarts)
{
    int pressFrame = 0;
    RunGame([&](Frame &f) {
        if (f.Is(Scene::titleMenu, 3))
        {
            f.MouseTo(690, 270);
            f.MouseDown();
        }
        if (f.Is(Scene::titleMenu, 4)) f.MouseTo(100, 100);
        // When the press alone starts the game, menu frame 6 never comes. This release is for a
        // menu that waits for one: it would happen off the button, and the scene would not change.
        if (f.Is(Scene::titleMenu, 6)) f.MouseUp();
        if (f.Is(Scene::game, 1))
        {
            pressFrame = f.number - 1;
            f.Quit();
        }
    });
    // 120 splash frames, then the fourth menu frame, the first to see a press sent in the third.
    EXPECT_EQ(pressFrame, 120 + 4);
}

TEST(Menu, PressPolledAtTheEndOfTheSplashActsInTheMenusFirstFrame)
{
    int menuFrames = 0;
    RunGame([&](Frame &f) {
        if (f.scene == Scene::titleMenu) menuFrames++;
        if (f.Is(Scene::logo, 120))
        {
            f.MouseTo(690, 330);
            f.MouseDown();
        }
        if (f.Is(Scene::scoreScene, 1)) f.Quit();
    });
    // Entering the menu draws and polls nothing, so the first menu frame still sees the press.
    EXPECT_EQ(menuFrames, 1);
}

TEST(Menu, ExitGameReleasesThePictureBeforeTheWindowCloses)
{
    RunLog log = RunGame([&](Frame &f) {
        if (f.Is(Scene::titleMenu, 2)) f.Click(690, 390);
    });
    EXPECT_EQ(log.exitCode, 0);
    ASSERT_EQ(log.Count("LoadTexture"), 1);
    EXPECT_EQ(log.Count("LoadTexture id=0"), 0);
    int unload = log.IndexOf("UnloadTexture");
    ASSERT_GE(unload, 0);
    // Skips the 11 letters of LoadTexture and keeps the rest, so the unload must name the same
    // texture id as the load.
    EXPECT_EQ(log.events[unload], "UnloadTexture" + log.events[log.IndexOf("LoadTexture")].substr(11));
    // The texture lives in the window's graphics context, so it has to go first.
    EXPECT_LT(unload, log.IndexOf("CloseWindow"));
    EXPECT_EQ(LoadedTextures(), 0);
}

struct BadPicture
{
    const char *name;
    std::function<void(const std::string &assets)> make;
    const char *warning;
};

void PrintTo(const BadPicture &c, std::ostream *os)
{
    *os << c.name;
}

class MenuBadPicture : public ::testing::TestWithParam<BadPicture>
{
};

namespace
{
void WriteFile(const std::string &path, const std::string &bytes)
{
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete on return. Zero bytes are written like any others.
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The project's own picture, cut off halfway.
std::string Truncated()
{
    std::string png = ReadFile("Assets/birddrawing.png");
    return png.substr(0, png.size() / 2);
}

// A valid PNG header that claims a 60000x60000 picture, followed by no image data.
std::string Huge()
{
    std::string png = ReadFile("Assets/birddrawing.png");
    // 8 signature bytes and the 25-byte IHDR chunk, which holds the size: width at offset 16,
    // height at 20.
    std::string header = png.substr(0, 33);
    for (int i : { 16, 20 })
    {
        header[i] = 0;
        header[i + 1] = 0;
        // PNG stores numbers high byte first: 60000 is 0xEA60, so the four bytes become 00 00 EA
        // 60.
        header[i + 2] = (char)(60000 >> 8);
        header[i + 3] = (char)(60000 & 0xff);
    }
    return header + png.substr(png.size() - 12); // IEND
}

const std::string picture = "/birddrawing.png";
} // namespace

INSTANTIATE_TEST_SUITE_P(Files, MenuBadPicture,
                         ::testing::Values(BadPicture{ "Missing", [](const std::string &) {},
                                                       "Failed to open file" },
                                           BadPicture{ "Empty",
                                                       [](const std::string &a) {
                                                           WriteFile(a + picture, "");
                                                       },
                                                       "" },
                                           BadPicture{ "NotAPng",
                                                       [](const std::string &a) {
                                                           WriteFile(a + picture, "GIF89a not a picture");
                                                       },
                                                       "Failed to load image data" },
                                           BadPicture{ "Truncated",
                                                       [](const std::string &a) {
                                                           WriteFile(a + picture, Truncated());
                                                       },
                                                       "Failed to load image data" },
                                           BadPicture{ "HugeHeader",
                                                       [](const std::string &a) {
                                                           WriteFile(a + picture, Huge());
                                                       },
                                                       "Failed to load image data" },
                                           BadPicture{ "Directory",
                                                       [](const std::string &a) {
                                                           // A folder with the picture's name: the path exists
                                                           // but holds no file to read.
                                                           std::string command = "mkdir " + a + picture;
                                                           ASSERT_EQ(system(command.c_str()), 0);
                                                       },
                                                       "" }),
                         [](const auto &info) {
                             return std::string(info.param.name);
                         });

TEST_P(MenuBadPicture, MenuWorksWithoutThePictureAndExitsCleanly)
{
    const BadPicture c = GetParam();
    std::string truncated = Truncated(), huge = Huge(); // read before leaving the project folder
    RunLog log = RunGameIn(
        [&](const std::string &assets) {
            // These two skip their make, which would look for the project's picture by relative
            // path after the run has changed folder.
            if (std::string(c.name) == "Truncated")
                WriteFile(assets + picture, truncated);
            else if (std::string(c.name) == "HugeHeader")
                WriteFile(assets + picture, huge);
            else
                c.make(assets);
        },
        [&](Frame &f) {
            if (f.Is(Scene::titleMenu, 2))
            {
                EXPECT_TRUE(f.Find(darkGreen, Box{ 400, 80, 599, 240 }).Empty());
                EXPECT_EQ(f.Pixel(600, 250), darkGreen);
                f.MouseTo(690, 390);
            }
            if (f.Is(Scene::titleMenu, 3))
            {
                EXPECT_EQ(HoveredButton(f), 2);
                f.Click(690, 390);
            }
        });
    EXPECT_EQ(log.exitCode, 0);
    // raylib gives a texture that failed to load id 0. The menu still unloads it, so loads and
    // unloads stay paired.
    EXPECT_EQ(log.Count("LoadTexture id=0"), 1);
    EXPECT_EQ(log.Count("UnloadTexture id=0"), 1);
    EXPECT_NE(log.output.find("WARNING: "), std::string::npos) << log.output;
    EXPECT_NE(log.output.find(c.warning), std::string::npos) << log.output;
}
