#include "harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <unistd.h>

namespace
{
// The play scene's window is 1200x900; the bird's square spans x 20..59, and the pause box's
// top-left corner shows at (420, 390) while paused.
const int playHeight = 900;
const int birdColumn = 40;
const int pauseCornerX = 420, pauseCornerY = 390;

bool Inside(int x, int y, int left, int top)
{
    return x >= left && x <= left + 180 && y >= top && y <= top + 40;
}

int SoakFrames()
{
    const char *setting = std::getenv("ZEPHLIT_SOAK_FRAMES");
    return setting != nullptr ? std::atoi(setting) : 100000;
}
} // namespace

// Seeded random keys, pointer moves and presses through every scene, unpaced. The run may not
// end on its own, so presses that would end it ("Exit Game", ESC on the pause screen) are left
// out; "Game Start" is allowed only in the last half, since nothing leads back from play. Up in
// the menu and on the score board outlines a button, taking the pointer onto it: until the next
// pointer move the pointer may be on any button, so no press is made there meanwhile.
TEST(Soak, RandomInputThroughEveryScene)
{
    const int frames = SoakFrames();
    const unsigned seed = 20261221;
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> percent(0, 99), screenX(0, 1199), screenY(0, 899);
    const int keys[] = { KEY_UP, KEY_ESCAPE, KEY_F9 };
    bool keyDown[3] = { false, false, false };
    bool mouseDown = false;
    bool pointerOnAnOutlinedButton = false;
    int pointerX = 0, pointerY = 0;
    std::map<Scene, int> framesIn;
    // The play window's larger framebuffers are allocated on entry; memory is compared from a
    // while after that.
    const int warmUpPlayFrames = std::min(1000, frames / 10);
    int mostTextures = 0, badStates = 0, warmUpFrame = 0;
    long residentAtWarmUp = 0, residentAtEnd = 0;

    RunLog log = RunGame(
        [&](Frame &f) {
            if (f.number == 1) SetTargetFPS(0);
            framesIn[f.scene]++;
            mostTextures = std::max(mostTextures, LoadedTextures());
            if (f.Is(Scene::game, warmUpPlayFrames))
            {
                warmUpFrame = f.number;
                residentAtWarmUp = ResidentKiB();
            }
            if (f.number == frames)
            {
                residentAtEnd = ResidentKiB();
                f.Quit();
                return;
            }

            bool paused = false;
            if (f.scene == Scene::logo) badStates += f.sceneFrame > 120;
            if (f.scene == Scene::game)
            {
                // The two places it looks at, each in one read-back: a box around both would
                // cost more than the frame's drawing.
                BoxPixels corner = f.ReadBox(Box{ pauseCornerX, pauseCornerY, pauseCornerX, pauseCornerY });
                BoxPixels column = f.ReadBox(Box{ birdColumn, 0, birdColumn, playHeight - 1 });
                paused = corner.At(pauseCornerX, pauseCornerY) == RgbOf(DARKBROWN);
                // Playing or paused, and the bird on screen: its column holds its green.
                bool birdSeen = false;
                for (int y = 0; y < playHeight && !birdSeen; y += 20)
                    birdSeen = column.At(birdColumn, y) == RgbOf(DARKGREEN);
                badStates += !birdSeen;
            }

            bool upWentDown = false;
            for (int k = 0; k < 3; k++)
            {
                if (percent(random) >= 5) continue;
                bool quits = keys[k] == KEY_ESCAPE && paused && !keyDown[k];
                if (quits) continue;
                keyDown[k] = !keyDown[k];
                upWentDown = upWentDown || (keyDown[k] && keys[k] == KEY_UP);
                if (keyDown[k])
                    f.KeyDown(keys[k]);
                else
                    f.KeyUp(keys[k]);
            }
            if (percent(random) < 10)
            {
                // Within the window: 800x450 outside play.
                bool small = f.scene != Scene::game;
                pointerX = small ? screenX(random) * 2 / 3 : screenX(random);
                pointerY = small ? screenY(random) / 2 : screenY(random);
                f.MouseTo(pointerX, pointerY);
                pointerOnAnOutlinedButton = false;
            }
            // The key is played on the buttons after the poll has moved the pointer.
            bool buttonsShown = f.scene == Scene::titleMenu || f.scene == Scene::scoreScene;
            if (upWentDown && buttonsShown) pointerOnAnOutlinedButton = true;
            if (percent(random) < 5)
            {
                bool menu = f.scene == Scene::titleMenu;
                bool exits = menu && (pointerOnAnOutlinedButton || Inside(pointerX, pointerY, 600, 370));
                bool starts = menu && Inside(pointerX, pointerY, 600, 250) && f.number < frames / 2;
                if (mouseDown)
                    f.MouseUp();
                else if (!exits && !starts)
                    f.MouseDown();
                mouseDown = !mouseDown && !exits && !starts;
            }
        },
        frames + 10);

    std::cout << "soak: seed " << seed << ", " << log.frames << " frames: splash " << framesIn[Scene::logo]
              << ", menu " << framesIn[Scene::titleMenu] << ", score board " << framesIn[Scene::scoreScene]
              << ", play " << framesIn[Scene::game] << "; resident memory " << residentAtWarmUp
              << " KiB at frame " << warmUpFrame << ", " << residentAtEnd << " KiB at the end\n";
    EXPECT_EQ(log.exitCode, 0);
    EXPECT_EQ(log.frames, frames);
    EXPECT_EQ(badStates, 0);
    EXPECT_LE(mostTextures, 1);
    EXPECT_GT(framesIn[Scene::scoreScene], 0);
    EXPECT_GT(framesIn[Scene::game], warmUpPlayFrames);
#ifndef __SANITIZE_ADDRESS__
    EXPECT_LT(residentAtEnd - residentAtWarmUp, 1024);
#endif
}
