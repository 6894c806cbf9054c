// The capture keys in the game, pressed as real keys through the X server: F12 saves a
// screenshot, Ctrl+F12 starts and stops a GIF recording, each in the next file free; a file that
// cannot be written leaves a warning. The files are read back with giflib and raylib.

#include "capture_checks.h"
#include "files.h"
#include "harness.h"
#include "platform/platform.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

// The mark blinks in the window, 15 frames off and 15 on, and never shows in the recording,
// whose every second frame is an image of exactly what the window showed, in exact colours.
TEST(Capture, RecordingMarkBlinksOnScreenAndStaysOutOfTheFile)
{
    const int pressFrame = 10, stopFrame = 100;
    std::vector<bool> markShown;                  // per recorded frame, from its first
    std::vector<std::vector<unsigned char>> seen; // the window at every recorded frame
    Recording gif;
    RunLog log = RunGameIn(
        CopyPicture,
        [&](Frame &f) {
            if (f.scene != Scene::titleMenu) return;
            int n = f.sceneFrame;
            RecordBetween(f, pressFrame, stopFrame);
            // The pointer crosses "Game Start", so the images differ.
            if (n == 40) f.MouseTo(690, 270);
            if (n == 70) f.MouseTo(100, 100);
            if (n > pressFrame && n <= stopFrame)
            {
                markShown.push_back(f.Pixel(markX, markY) == maroon);
                seen.push_back(OutsideMark(f));
            }
            if (n == stopFrame + 10) f.Quit();
        },
        3000,
        [&](const std::string &folder) {
            gif = ReadGif(folder + "/screenrec000.gif");
        });
    EXPECT_EQ(log.exitCode, 0);

    // Recorded frame k (from 1) shows the mark when (k / 15) is odd.
    ASSERT_EQ(markShown.size(), (size_t)(stopFrame - pressFrame));
    for (size_t i = 0; i < markShown.size(); i++)
        EXPECT_EQ(markShown[i], ((i + 1) / 15) % 2 == 1) << "recorded frame " << i + 1;

    ASSERT_TRUE(gif.read) << log.output;
    EXPECT_EQ(gif.width, 800);
    EXPECT_EQ(gif.height, 450);
    // The stop press is seen in the frame after the press: frames 11..100 are recorded.
    ASSERT_EQ(gif.images.size(), seen.size() / 2);
    for (size_t i = 0; i < gif.images.size(); i++)
    {
        EXPECT_TRUE(OutsideMark(gif, i) == seen[2 * i])
            << "image " << i << " differs from recorded frame " << 2 * i + 1;
        Box mark = markBox;
        for (int y = mark.top; y <= mark.bottom; y++)
            for (int x = mark.left; x <= mark.right; x++)
                ASSERT_EQ(gif.Pixel(i, x, y), black) << "image " << i << " at " << x << "," << y;
    }
    EXPECT_FALSE(OutsideMark(gif, 0) == OutsideMark(gif, gif.images.size() / 2))
        << "the hover outline is missing";
    // 90 frames at 60 a second: 150 centiseconds.
    EXPECT_EQ(gif.TotalDelay(), 150);
    EXPECT_NE(log.output.find("INFO: SYSTEM: Start animated GIF recording: screenrec000.gif"),
              std::string::npos);
    EXPECT_NE(log.output.find("INFO: SYSTEM: Finish animated GIF recording: [screenrec000.gif] 90 frames "
                              "(1.50 s) in 45 images, 800x450"),
              std::string::npos)
        << log.output;
}

// F12 and Ctrl+F12 each take the next number free in the folder, so files from an earlier run
// stay as they were; Ctrl+F12 takes no screenshot.
TEST(Capture, KeysTakeTheNextFreeNumberAndReplaceNoFile)
{
    const std::string earlier = "a capture from an earlier run";
    std::string folder;
    std::string oldShot, oldRec;
    bool newShot = false, extraShot = false;
    Recording gif;
    Image shot = {};
    RunLog log = RunGameIn(
        [&](const std::string &assets) {
            CopyPicture(assets);
            folder = assets.substr(0, assets.rfind('/'));
            std::ofstream(folder + "/screenshot000.png") << earlier;
            std::ofstream(folder + "/screenrec000.gif") << earlier;
            std::ofstream(folder + "/screenrec001.gif") << earlier;
        },
        [&](Frame &f) {
            if (f.scene != Scene::titleMenu) return;
            int n = f.sceneFrame;
            if (n == 10) PressCapture(f, false);
            if (n == 12) ReleaseCapture(f);
            RecordBetween(f, 20, 50);
            if (n == 60) f.Quit();
        },
        3000,
        [&](const std::string &dir) {
            oldShot = Contents(dir + "/screenshot000.png");
            oldRec = Contents(dir + "/screenrec000.gif");
            newShot = Exists(dir + "/screenshot001.png");
            extraShot = Exists(dir + "/screenshot002.png");
            shot = LoadImage((dir + "/screenshot001.png").c_str());
            gif = ReadGif(dir + "/screenrec002.gif");
        });
    EXPECT_EQ(log.exitCode, 0);
    EXPECT_EQ(oldShot, earlier);
    EXPECT_EQ(oldRec, earlier);
    EXPECT_TRUE(newShot);
    EXPECT_FALSE(extraShot) << "Ctrl+F12 took a screenshot";
    EXPECT_EQ(shot.width, 800);
    EXPECT_EQ(shot.height, 450);
    UnloadImage(shot);
    ASSERT_TRUE(gif.read) << log.output;
    // Frames 21..50, half a second, in however many images a busy machine's encoder kept up with.
    EXPECT_FALSE(gif.images.empty());
    EXPECT_EQ(gif.TotalDelay(), 50);
    EXPECT_EQ(Occurrences(log.output, "Screenshot taken successfully"), 1);
    EXPECT_NE(log.output.find("INFO: SYSTEM: [screenshot001.png] Screenshot taken successfully"),
              std::string::npos);
    EXPECT_NE(log.output.find("Start animated GIF recording: screenrec002.gif"), std::string::npos);
}

// Menu to play grows the window from 800x450 to 1200x900 while it records: the first file ends
// at the change, a second one of the new size goes on, and together they cover every frame.
TEST(Capture, RecordingAcrossAResizeGoesOnInAFileOfTheNewSize)
{
    Recording menu, play;
    std::map<Scene, int> recordedFrames;
    bool recordingOn = false;
    RunLog log = RunGameIn(
        CopyPicture,
        [&](Frame &f) {
            if (f.Is(Scene::titleMenu, 10)) PressCapture(f, true);
            if (f.Is(Scene::titleMenu, 11)) recordingOn = true;
            if (f.Is(Scene::titleMenu, 12)) ReleaseCapture(f);
            if (f.Is(Scene::titleMenu, 41)) f.Click(690, 270);
            if (f.Is(Scene::game, 30)) f.TapKey(KEY_UP);
            if (f.Is(Scene::game, 60)) PressCapture(f, true);
            if (f.Is(Scene::game, 61)) recordingOn = false;
            if (f.Is(Scene::game, 62)) ReleaseCapture(f);
            if (f.Is(Scene::game, 70)) f.Quit();
            if (recordingOn) recordedFrames[f.scene]++;
        },
        3000,
        [&](const std::string &folder) {
            menu = ReadGif(folder + "/screenrec000.gif");
            play = ReadGif(folder + "/screenrec001.gif");
        });
    EXPECT_EQ(log.exitCode, 0);
    ASSERT_TRUE(menu.read) << log.output;
    ASSERT_TRUE(play.read) << log.output;
    EXPECT_EQ(menu.width, 800);
    EXPECT_EQ(menu.height, 450);
    EXPECT_EQ(play.width, 1200);
    EXPECT_EQ(play.height, 900);
    // The play file starts with the play scene's first frame: the bird at (20, 410)..(59, 449).
    EXPECT_EQ(play.Pixel(0, 40, 430), RgbOf(DARKGREEN));
    EXPECT_EQ(play.Pixel(0, 40, 20), black);
    // The click at menu frame 41 acts in frame 42; the stop press at play frame 60 in frame 61.
    EXPECT_EQ(recordedFrames[Scene::titleMenu], 32);
    EXPECT_EQ(recordedFrames[Scene::game], 60);
    EXPECT_NEAR(menu.TotalDelay() / 100.0, 32 / 60.0, 0.02);
    EXPECT_NEAR(play.TotalDelay() / 100.0, 60 / 60.0, 0.02);
    EXPECT_NE(log.output.find("Finish animated GIF recording: [screenrec000.gif] 32 frames"),
              std::string::npos);
    EXPECT_NE(log.output.find("Finish animated GIF recording: [screenrec001.gif] 60 frames"),
              std::string::npos);
}

// A capture that cannot be written leaves a warning naming its file, no broken file, and the
// game running on.
struct Unwritable
{
    const char *name;
    void (*breakFolder)(const std::string &folder);
    void (*mendFolder)();
};

class CaptureFailure : public ::testing::TestWithParam<Unwritable>
{
};

TEST_P(CaptureFailure, LogsAWarningNamingTheFileAndTheGameRunsOn)
{
    const Unwritable &how = GetParam();
    std::string folder;
    bool shotLeft = true, gifLeft = true;
    int framesAfter = 0;
    RunLog log = RunGameIn(
        [&](const std::string &assets) {
            CopyPicture(assets);
            folder = assets.substr(0, assets.rfind('/'));
        },
        [&](Frame &f) {
            if (f.scene != Scene::titleMenu) return;
            int n = f.sceneFrame;
            if (n == 5) how.breakFolder(folder);
            if (n == 10) PressCapture(f, false);
            if (n == 12) ReleaseCapture(f);
            RecordBetween(f, 20, 40);
            if (n > 50) framesAfter++;
            if (n == 60)
            {
                how.mendFolder();
                f.Quit();
            }
        },
        3000,
        [&](const std::string &dir) {
            shotLeft = Exists(dir + "/screenshot000.png");
            gifLeft = Exists(dir + "/screenrec000.gif");
        });
    EXPECT_EQ(log.exitCode, 0);
    EXPECT_EQ(framesAfter, 10);
    EXPECT_FALSE(shotLeft);
    EXPECT_FALSE(gifLeft);
    EXPECT_NE(log.output.find("WARNING: SYSTEM: [screenshot000.png]"), std::string::npos) << log.output;
    EXPECT_NE(log.output.find("WARNING: SYSTEM: [screenrec000.gif]"), std::string::npos) << log.output;
}

INSTANTIATE_TEST_SUITE_P(
    Capture, CaptureFailure,
    ::testing::Values(
        // The working directory is gone (root may write anywhere, so a read-only folder would not do).
        Unwritable{ "FolderGone",
                    [](const std::string &folder) {
                        std::string command = "rm -rf " + folder;
                        ASSERT_EQ(system(command.c_str()), 0);
                    },
                    [] {} },
        // The disk fills up after the first few kilobytes of each file. The log the harness keeps
        // is a file too: it must still have room for the warnings.
        Unwritable{ "DiskFull",
                    [](const std::string &) {
                        const off_t full = 4096;
                        fflush(stdout);
                        ASSERT_LT(lseek(STDOUT_FILENO, 0, SEEK_END) + 1024, full);
                        signal(SIGXFSZ, SIG_IGN);
                        rlimit small = { full, RLIM_INFINITY };
                        setrlimit(RLIMIT_FSIZE, &small);
                    },
                    [] {
                        rlimit unlimited = { RLIM_INFINITY, RLIM_INFINITY };
                        setrlimit(RLIMIT_FSIZE, &unlimited);
                    } }),
    [](const ::testing::TestParamInfo<Unwritable> &info) {
        return std::string(info.param.name);
    });
