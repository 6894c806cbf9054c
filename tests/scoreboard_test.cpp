/*
 * Drives the game between its menu and the score board with scripted input, checking what the
 * board shows, how it is left, how a held mouse button carries over and what many visits cost. The
 * callback given to RunGame picks its moments by scene and scene frame, then acts or reads pixels
 * and keeps results in captured locals. The expectations after RunGame read those locals, so a
 * moment that never came shows as a value left at its start. Scene frames count afresh on each
 * entry, so tests that come back need a flag or counter to tell visits apart.
 */
#include "harness.h"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

namespace
{
const Rgb black = RgbOf(BLACK);
const Rgb darkGreen = RgbOf(DARKGREEN);
const Rgb darkBrown = RgbOf(DARKBROWN);
const Rgb darkGray = RgbOf(DARKGRAY);

// The score board's "Back" and the menu's "Exit Game" share one place on screen.
const int backX = 690, backY = 390;

} // namespace

TEST(ScoreBoard, ShowsHeadingNoteAndBackButton)
{
    std::string title;
    int width = 0, height = 0;
    RunGame([&](Frame &f) {
        if (f.Is(Scene::titleMenu, 2)) f.Click(690, 330);
        // The pointer moves one frame before the checks, so that frame 3 shows the button hovered.
        if (f.Is(Scene::scoreScene, 2)) f.MouseTo(backX, backY);
        if (!f.Is(Scene::scoreScene, 3)) return;
        title = f.WindowTitle();
        f.WindowSize(&width, &height);
        Box heading = f.Find(darkBrown, Box{ 0, 150, 599, 240 });
        EXPECT_EQ(heading.left, 240);
        EXPECT_GE(heading.top, 185); // "S" starts a glyph row below the text's top
        EXPECT_LT(heading.bottom, 225);
        Box note = f.Find(darkGray, Box{ 0, 240, 599, 300 });
        EXPECT_EQ(note.left, 240);
        EXPECT_GE(note.top, 245);
        EXPECT_LT(note.bottom, 265);
        EXPECT_EQ(f.Pixel(620, 385), darkGreen);
        EXPECT_EQ(f.Pixel(780, 390), black);
        Box label = f.Find(darkBrown, Box{ 606, 376, 773, 403 });
        // The button starts at x 600 and is 180 wide, so its middle is 690; a text 50 pixels wide
        // would start at 665.
        EXPECT_EQ(label.left, 600 + 90 - MeasureText("Back", 20) / 2);
        // The hover outline: darker than the fill on the left strip.
        EXPECT_FALSE(f.Pixel(602, 390) == darkGreen);
        EXPECT_TRUE(f.Find(darkBrown, Box{ 0, 0, 799, 149 }).Empty());
        f.Quit();
    });
    EXPECT_EQ(title, "Zephlit Score Board");
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 450);
}

class ScoreBoardLeave : public ::testing::TestWithParam<bool>
{
};

INSTANTIATE_TEST_SUITE_P(Ways, ScoreBoardLeave, ::testing::Values(true, false), [](const auto &info) {
    return std::string(info.param ? "BackButton" : "Escape");
});

TEST_P(ScoreBoardLeave, ReturnsToAWorkingMenu)
{
    const bool useButton = GetParam();
    bool menuTitle = false, back = false;
    RunLog log = RunGame([&](Frame &f) {
        // Tells the first menu visit, which opens the board, from the second, which checks the
        // title and exits.
        if (f.scene == Scene::scoreScene) back = true;
        if (f.Is(Scene::titleMenu, 2) && !back) f.Click(690, 330);
        if (f.Is(Scene::scoreScene, 3))
        {
            if (useButton)
                f.Click(backX, backY);
            else
                f.TapKey(KEY_ESCAPE);
        }
        if (f.Is(Scene::titleMenu, 1) && back) menuTitle = f.WindowTitle() == "Zephlit Main Menu";
        // Nothing here calls Quit: the run ends through this click, so exit code 0 also shows that
        // the restored menu takes input.
        if (f.Is(Scene::titleMenu, 5) && back) f.Click(690, 390); // "Exit Game"
    });
    EXPECT_TRUE(menuTitle);
    EXPECT_EQ(log.exitCode, 0);
}

TEST(ScoreBoard, HeldPressOnBackDoesNotAlsoExitFromTheMenu)
{
    int menuFramesAfter = 0;
    bool back = false;
    RunGame([&](Frame &f) {
        if (f.scene == Scene::scoreScene) back = true;
        if (f.Is(Scene::titleMenu, 2) && !back) f.Click(690, 330);
        if (f.Is(Scene::scoreScene, 3))
        {
            f.MouseTo(backX, backY);
            f.MouseDown(); // held on, over "Exit Game" once the menu is back
        }
        if (f.scene == Scene::titleMenu && back) menuFramesAfter = f.sceneFrame;
        // The count follows the menu frame by frame, so it stays below 20 if the held press, or
        // its release at frame 10, sets off "Exit Game".
        if (menuFramesAfter == 10) f.MouseUp();
        if (menuFramesAfter == 20) f.Quit();
    });
    EXPECT_EQ(menuFramesAfter, 20);
}

TEST(ScoreBoard, HeldPressOnScoreBoardDoesNotActOnTheBoard)
{
    int boardFrames = 0;
    RunGame([&](Frame &f) {
        if (f.Is(Scene::titleMenu, 2))
        {
            f.MouseTo(690, 330);
            f.MouseDown();
        }
        if (f.Is(Scene::scoreScene, 2)) f.MouseTo(backX, backY); // dragged onto "Back", still held
        if (f.scene == Scene::scoreScene) boardFrames = f.sceneFrame;
        // Letting go over "Back" must not count as a click either; the board has to last ten more
        // frames.
        if (f.Is(Scene::scoreScene, 10)) f.MouseUp();
        if (f.Is(Scene::scoreScene, 20)) f.Quit();
    });
    EXPECT_EQ(boardFrames, 20);
}

TEST(ScoreBoard, HundredRoundTripsHoldOnePictureAndKeepMemoryFlat)
{
    const int trips = 100, warmUp = 10;
    int returns = 0;
    long residentAtWarmUp = 0, residentAtEnd = 0, mostTextures = 0;
    RunLog log = RunGame(
        [&](Frame &f) {
            if (f.number == 1) SetTargetFPS(0); // no need to wait out the frames here
            // Sampled each frame, so a second texture alive for just one frame boundary would
            // raise the maximum above 1.
            mostTextures = std::max<long>(mostTextures, LoadedTextures());
            if (f.Is(Scene::titleMenu, 2))
            {
                // The baseline waits for 10 trips so that first-use allocations don't count as
                // growth. The other 90 may add less than 1024 KiB, so a steady leak of about 11.4
                // KiB a trip already fails.
                if (returns == warmUp) residentAtWarmUp = ResidentKiB();
                if (returns < trips)
                    f.Click(690, 330);
                else
                {
                    residentAtEnd = ResidentKiB();
                    f.Click(690, 390); // "Exit Game"
                }
            }
            if (f.Is(Scene::scoreScene, 2))
            {
                returns++;
                f.Click(backX, backY);
            }
        },
        20000);
    EXPECT_EQ(returns, trips);
    EXPECT_EQ(log.exitCode, 0);
    EXPECT_EQ(log.Count("LoadTexture"), 1);
    EXPECT_EQ(mostTextures, 1);
    EXPECT_EQ(log.Count("UnloadTexture"), 1);
    // A texture has to be released while the graphics context exists, and CloseWindow destroys
    // that.
    EXPECT_LT(log.IndexOf("UnloadTexture"), log.IndexOf("CloseWindow"));
    EXPECT_EQ(LoadedTextures(), 0);
    std::cout << "resident memory after " << warmUp << " round trips: " << residentAtWarmUp << " KiB, after "
              << trips << ": " << residentAtEnd << " KiB\n";
#ifndef __SANITIZE_ADDRESS__
    // AddressSanitizer holds freed memory back on purpose; only the plain build can tell.
    EXPECT_LT(residentAtEnd - residentAtWarmUp, 1024);
#endif
}
