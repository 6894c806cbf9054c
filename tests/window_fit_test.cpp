// The desktop window's fit without a window: its size and place for the game's frame on screens
// of other sizes, scales and panels, and the pointer's mapping where the window counts in points.

#include "platform/desktop/letterbox.h"
#include "platform/desktop/window_fit.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// A title bar and borders as openbox draws them.
const int titleBar = 24, border = 1;

struct Fit
{
    const char *name;
    FitInputs in;
    WindowBox expected;
};

void PrintTo(const Fit &f, std::ostream *os)
{
    *os << f.name;
}

std::vector<int> Box(const WindowBox &b)
{
    return { b.x, b.y, b.width, b.height };
}

class WindowFit : public ::testing::TestWithParam<Fit>
{
};

// A window the game places, framed as openbox frames it: the frame in game pixels, window units
// per game pixel, the work area, the window now, and whether it is being placed the first time.
FitInputs Placed(int frameWidth, int frameHeight, float scale, WindowBox work, WindowBox window,
                 bool first = false)
{
    return FitInputs{ frameWidth, frameHeight, scale,  work,  border, titleBar,
                      border,     border,      window, first, true };
}

// A window on Wayland: no place of its own and no frame the game is told of.
FitInputs OnWayland(int frameWidth, int frameHeight, float scale, WindowBox output)
{
    return FitInputs{ frameWidth, frameHeight, scale, output, 0, 0, 0, 0, { 0, 0, 800, 450 }, false, false };
}

const WindowBox fullHd{ 0, 0, 1920, 1080 }, uhd{ 0, 0, 3840, 2160 };

const Fit fits[] = {
    { "OwnSizeStaysWhereItIs",
      Placed(800, 450, 1.0f, fullHd, { 100, 100, 800, 450 }),
      { 100, 100, 800, 450 } },
    { "DoubleScaleDoublesTheWindow",
      Placed(800, 450, 2.0f, uhd, { 100, 100, 800, 450 }),
      { 100, 100, 1600, 900 } },
    { "FirstShownAtAnotherSizeIsCentredInTheRoom",
      Placed(800, 450, 2.0f, uhd, { 0, 0, 800, 450 }, true),
      { 1120, 641, 1600, 900 } },
    // A 32-pixel panel at the top of a 1366x768 laptop's screen.
    { "PlayFrameOnALaptopFitsUnderItsPanel",
      Placed(1200, 900, 1.0f, { 0, 32, 1366, 736 }, { 283, 100, 800, 450 }),
      { 283, 56, 948, 711 } },
    { "GrownPastTheRightEdgeMovesJustEnoughBack",
      Placed(1200, 900, 1.0f, fullHd, { 1500, 50, 800, 450 }),
      { 719, 50, 1200, 900 } },
    { "LeftOfAMonitorOnTheRightMovesOntoIt",
      Placed(800, 450, 1.0f, { 1920, 0, 1280, 1024 }, { 1800, 300, 800, 450 }),
      { 1921, 300, 800, 450 } },
    { "TinyRoomKeepsTheAspect",
      Placed(1200, 900, 1.0f, { 0, 0, 102, 75 }, { 0, 0, 800, 450 }),
      { 1, 24, 67, 50 } },
    { "UnknownWorkAreaScalesAndStays",
      FitInputs{ 800, 450, 1.5f, { 0, 0, 0, 0 }, 0, 0, 0, 0, { 40, 30, 800, 450 }, false, true },
      { 40, 30, 1200, 675 } },
    { "WaylandSizesOnlyCappedToTheOutput",
      OnWayland(1200, 900, 1.0f, { 0, 0, 1280, 720 }),
      { 0, 0, 960, 720 } },
};
} // namespace

TEST_P(WindowFit, WindowIsSizedForTheFrameAndPlacedInTheWorkArea)
{
    const Fit &f = GetParam();
    EXPECT_EQ(Box(FitWindow(f.in)), Box(f.expected));
}

INSTANTIATE_TEST_SUITE_P(Fit, WindowFit, ::testing::ValuesIn(fits),
                         [](const ::testing::TestParamInfo<Fit> &info) {
                             return std::string(info.param.name);
                         });

// GLFW reports a Wayland output's work area in device pixels; the window is sized in points.
TEST(WindowFit, WaylandWorkAreaIsTakenInPoints)
{
    EXPECT_EQ(Box(WorkAreaInPoints(WindowBox{ 0, 0, 2880, 1800 }, 2.0f, 2.0f)),
              Box(WindowBox{ 0, 0, 1440, 900 }));
    EXPECT_EQ(Box(WorkAreaInPoints(WindowBox{ 0, 0, 1920, 1080 }, 1.5f, 1.5f)),
              Box(WindowBox{ 0, 0, 1280, 720 }));
    // No scale known: the area as reported.
    EXPECT_EQ(Box(WorkAreaInPoints(WindowBox{ 0, 0, 1920, 1080 }, 0.0f, 0.0f)),
              Box(WindowBox{ 0, 0, 1920, 1080 }));
}

// Where the window counts in points (Wayland at a content scale), the pointer's point maps to the
// game pixel shown under it, and the point a pad moves the pointer to maps back to its pixel, for
// every game pixel of the menu's frame.
TEST(WindowFit, PointsMapToTheGamePixelShownUnderThemAndBack)
{
    struct Case
    {
        const char *name;
        ShownFrame shown;
    };
    const Case cases[] = {
        { "OneToOne", { 800, 450, 800, 450, { 0, 0, 800, 450 }, 1.0f } },
        { "WaylandAt2", { 800, 450, 1600, 900, { 0, 0, 1600, 900 }, 2.0f } },
        { "WaylandAt1.5", { 800, 450, 1200, 675, { 0, 0, 1200, 675 }, 1.5f } },
        { "WaylandAt1.25Barred", { 800, 450, 1000, 600, { 0, 19, 1000, 563 }, 1.25f } },
        { "X11At1.5", { 800, 450, 1200, 675, { 0, 0, 1200, 675 }, 1.0f } },
        { "WaylandAt2FrameOwnSize", { 800, 450, 800, 450, { 0, 0, 800, 450 }, 2.0f } },
    };
    for (const Case &c : cases)
    {
        int wrong = 0;
        for (int y = 0; y < c.shown.frameHeight; y++)
            for (int x = 0; x < c.shown.frameWidth; x++)
            {
                Vector2 point = WindowPointAt(Vector2{ (float)x, (float)y }, c.shown);
                Vector2 back = GamePixelAt(point, c.shown);
                if ((back.x != x || back.y != y) && wrong++ == 0)
                    ADD_FAILURE() << c.name << ": game pixel " << x << ", " << y << " -> window point "
                                  << point.x << ", " << point.y << " -> game pixel " << back.x << ", "
                                  << back.y;
            }
        EXPECT_EQ(wrong, 0) << c.name;
    }
    // At 2 a point covers two framebuffer pixels; "Game Start"'s left edge pixel column (601) is
    // under points 300.5 to 301 once scaled 1:2 from the frame's 800 to 1600 pixels.
    const ShownFrame atTwo{ 800, 450, 1600, 900, { 0, 0, 1600, 900 }, 2.0f };
    EXPECT_EQ(GamePixelAt(Vector2{ 300.5f, 135.2f }, atTwo).x, 300);
    EXPECT_EQ(GamePixelAt(Vector2{ 345.75f, 135.2f }, atTwo).y, 135);
    // The bars beside a barred picture lie outside the frame.
    const ShownFrame barred{ 800, 450, 1000, 600, { 0, 19, 1000, 563 }, 1.25f };
    EXPECT_LT(GamePixelAt(Vector2{ 400, 10 }, barred).y, 0);
    EXPECT_GE(GamePixelAt(Vector2{ 400, 470 }, barred).y, 450);
}
