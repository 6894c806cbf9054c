// The letterbox's geometry without a window: where the frame shows in windows of other sizes and
// shapes, and which game pixel the pointer is over there, at whole and fractional scales alike.

#include "platform/desktop/letterbox.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct Layout
{
    const char *name;
    int windowWidth, windowHeight, frameWidth, frameHeight;
    Rectangle picture; // where the frame shows
    bool bars;         // bars beside it, to be cleared
};

void PrintTo(const Layout &l, std::ostream *os)
{
    *os << l.name;
}

class LetterboxLayout : public ::testing::TestWithParam<Layout>
{
};

const Layout layouts[] = {
    { "OwnSize", 800, 450, 800, 450, { 0, 0, 800, 450 }, false },
    { "Doubled", 1600, 900, 800, 450, { 0, 0, 1600, 900 }, false },
    { "OneAndAHalf", 1200, 675, 800, 450, { 0, 0, 1200, 675 }, false },
    { "WiderWindowBarsLeftAndRight", 1000, 450, 800, 450, { 100, 0, 800, 450 }, true },
    { "TallerWindowBarsAboveAndBelow", 800, 600, 800, 450, { 0, 75, 800, 450 }, true },
    { "PlayFrameInALaptopsWorkArea", 1366, 736, 1200, 900, { 192, 0, 981, 736 }, true },
    { "OddRoomCentredOnWholePixels", 1201, 903, 1200, 900, { 0, 1, 1201, 901 }, true },
    { "FractionalAndBarred", 1920, 1080, 1200, 900, { 240, 0, 1440, 1080 }, true },
};
} // namespace

TEST_P(LetterboxLayout, FrameShowsCentredAsLargeAsItFitsAndBarsAreClearedWhereThereAreAny)
{
    const Layout &l = GetParam();
    Rectangle p = PictureInWindow(l.windowWidth, l.windowHeight, l.frameWidth, l.frameHeight);
    EXPECT_EQ(std::vector<float>({ p.x, p.y, p.width, p.height }),
              std::vector<float>({ l.picture.x, l.picture.y, l.picture.width, l.picture.height }));
    EXPECT_EQ(BarsBeside(l.picture, l.windowWidth, l.windowHeight), l.bars)
        << "bars beside a picture at " << l.picture.x << ", " << l.picture.y << " of " << l.picture.width
        << "x" << l.picture.height << " in a " << l.windowWidth << "x" << l.windowHeight << " window";
}

INSTANTIATE_TEST_SUITE_P(Letterbox, LetterboxLayout, ::testing::ValuesIn(layouts),
                         [](const ::testing::TestParamInfo<Layout> &info) {
                             return std::string(info.param.name);
                         });

// At 1.5 the copy shows game rows 0, 1, 1, 2, 3, 3 in window rows 0..5 (nearest neighbour at each
// window pixel's centre): the pointer maps to the row it is seen over, the bars outside the frame.
TEST(Letterbox, PointerMapsToTheGamePixelShownUnderIt)
{
    struct Case
    {
        float windowX, windowY;
        float gameX, gameY;
    };
    const Rectangle oneAndAHalf{ 0, 0, 1200, 675 };
    const std::vector<Case>
        atOneAndAHalf = {
            { 0, 0, 0, 0 },         { 1, 1, 1, 1 }, { 2, 2, 1, 1 },       { 3, 3, 2, 2 },
            { 4, 4, 3, 3 },         { 5, 5, 3, 3 }, { 5.9f, 4.2f, 3, 3 }, { 1199, 674, 799, 449 },
            { 901, 406, 601, 271 }, // "Game Start"'s left edge pixel column, seen one window pixel in
        };
    for (const Case &c : atOneAndAHalf)
    {
        Vector2 pixel = GamePixelAt(Vector2{ c.windowX, c.windowY }, oneAndAHalf, 800, 450);
        EXPECT_EQ(std::vector<float>({ pixel.x, pixel.y }), std::vector<float>({ c.gameX, c.gameY }))
            << "window point " << c.windowX << ", " << c.windowY << " at 1.5";
    }
    // Bars left and right of the frame, which shows at 1:1 from x = 100.
    const Rectangle barred{ 100, 0, 800, 450 };
    EXPECT_LT(GamePixelAt(Vector2{ 99, 200 }, barred, 800, 450).x, 0);
    EXPECT_EQ(GamePixelAt(Vector2{ 100, 200 }, barred, 800, 450).x, 0);
    EXPECT_EQ(GamePixelAt(Vector2{ 899, 200 }, barred, 800, 450).x, 799);
    EXPECT_GE(GamePixelAt(Vector2{ 900, 200 }, barred, 800, 450).x, 800);
}

// The pad moves the pointer onto a button in window points: every game pixel's window point maps
// back to that pixel, whatever the layout that shows every game pixel.
TEST_P(LetterboxLayout, WindowPointOfEveryGamePixelMapsBackToIt)
{
    const Layout &l = GetParam();
    // Shown smaller than the frame, some game pixels show in no window pixel at all.
    if (l.picture.width < l.frameWidth) return;
    int wrong = 0;
    for (int y = 0; y < l.frameHeight; y++)
        for (int x = 0; x < l.frameWidth; x++)
        {
            Vector2 point =
                WindowPointAt(Vector2{ (float)x, (float)y }, l.picture, l.frameWidth, l.frameHeight);
            Vector2 back = GamePixelAt(point, l.picture, l.frameWidth, l.frameHeight);
            if ((back.x != x || back.y != y) && wrong++ == 0)
                ADD_FAILURE() << "game pixel " << x << ", " << y << " -> window " << point.x << ", "
                              << point.y << " -> game " << back.x << ", " << back.y;
        }
    EXPECT_EQ(wrong, 0);
}
