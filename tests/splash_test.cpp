/*
 * Checks the splash from the first frame of a run: its length, window title, window size, colours
 * and caption position. The callbacks act on scene frames 1 and 120, the first and last of the
 * splash, and on the first menu frame after it.
 */
#include "harness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>

namespace
{
const Rgb darkBlue = RgbOf(DARKBLUE);
const Rgb darkBrown = RgbOf(DARKBROWN);
// Box edges are inclusive, so 0..799 by 0..449 covers all 800x450 pixels.
const Box wholeSplash{ 0, 0, 799, 449 };
} // namespace

TEST(Splash, FirstPassEntersTheSplashAndItShowsExactly120Frames)
{
    std::map<Scene, int> framesIn;
    std::map<int, std::string> titles;
    int width = 0, height = 0, screenWidth = 0, screenHeight = 0;

    RunLog log = RunGame([&](Frame &f) {
        framesIn[f.scene]++;
        if (f.number == 1)
        {
            EXPECT_EQ(f.scene, Scene::logo);
        }
        if (f.Is(Scene::logo, 1))
        {
            titles[1] = f.WindowTitle();
            f.WindowSize(&width, &height);
            screenWidth = GetScreenWidth();
            screenHeight = GetScreenHeight();
        }
        if (f.Is(Scene::titleMenu, 1))
        {
            // Frames are numbered from 1, so 120 splash frames put the menu's first at 121.
            EXPECT_EQ(f.number, 121);
            titles[121] = f.WindowTitle();
        }
        if (f.Is(Scene::titleMenu, 3)) f.Quit();
    });

    EXPECT_EQ(log.exitCode, 0);
    EXPECT_EQ(framesIn[Scene::logo], 120);
    EXPECT_EQ(titles[1], "Zephlit Logo Screen");
    EXPECT_EQ(titles[121], "Zephlit Main Menu");
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 450);
    EXPECT_EQ(screenWidth, 800);
    EXPECT_EQ(screenHeight, 450);
}

TEST(Splash, CaptionIsDarkBrownOnDarkBlueAt240x185)
{
    RunGame([&](Frame &f) {
        if (f.Is(Scene::logo, 1) || f.Is(Scene::logo, 120))
        {
            Box caption = f.Find(darkBrown, wholeSplash);
            EXPECT_EQ(caption.left, 240);
            EXPECT_EQ(caption.top, 185);
            EXPECT_EQ(f.Pixel(0, 0), darkBlue);
            EXPECT_EQ(f.Pixel(799, 449), darkBlue);
            // The column just left of the caption must be pure background, without even a blended
            // edge pixel.
            EXPECT_EQ(f.Pixel(239, 200), darkBlue);
        }
        if (f.Is(Scene::logo, 120)) f.Quit();
    });
}
