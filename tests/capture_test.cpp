// The capture keys, pressed as real keys through the X server: F12 saves a screenshot,
// Ctrl+F12 starts and stops a GIF recording. The files are read back with giflib and raylib.

#include "capture/gif_recorder.h"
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

namespace
{
const Rgb black = RgbOf(BLACK);
const Rgb maroon = RgbOf(MAROON);

// Where the blinking mark sits in a 450-pixel-high window: the circle's centre, and a box
// around the circle and the text.
const int markX = 30, markY = 430;
const Box markBox{ 18, 403, 150, 441 };

// A recording's images, each as the whole window after it is drawn (RGB rows from the top).
struct Recording
{
    bool read = false;
    int width = 0, height = 0;
    std::vector<std::vector<unsigned char>> images;
    std::vector<int> delays; // centiseconds
    int loops = -1;          // the NETSCAPE2.0 block's loop count, 0 for forever; -1 without one
    int TotalDelay() const
    {
        int sum = 0;
        for (int d : delays)
            sum += d;
        return sum;
    }
    Rgb Pixel(size_t image, int x, int y) const
    {
        const unsigned char *p = images[image].data() + 3 * ((size_t)y * width + x);
        return Rgb{ p[0], p[1], p[2] };
    }
};

Recording ReadGif(const std::string &path)
{
    Recording r;
    int error = 0;
    GifFileType *gif = DGifOpenFileName(path.c_str(), &error);
    if (gif == nullptr) return r;
    if (DGifSlurp(gif) != GIF_OK)
    {
        DGifCloseFile(gif, &error);
        return r;
    }
    r.width = gif->SWidth;
    r.height = gif->SHeight;
    std::vector<unsigned char> canvas((size_t)r.width * r.height * 3, 0);
    for (int i = 0; i < gif->ImageCount; i++)
    {
        const SavedImage &image = gif->SavedImages[i];
        const GifImageDesc &d = image.ImageDesc;
        const ColorMapObject *map = d.ColorMap != nullptr ? d.ColorMap : gif->SColorMap;
        for (int y = 0; y < d.Height; y++)
            for (int x = 0; x < d.Width; x++)
            {
                const GifColorType &c = map->Colors[image.RasterBits[y * d.Width + x]];
                unsigned char *p = canvas.data() + 3 * ((size_t)(d.Top + y) * r.width + d.Left + x);
                p[0] = c.Red;
                p[1] = c.Green;
                p[2] = c.Blue;
            }
        // giflib hands the blocks before an image to that image: the loop count comes first.
        for (int b = 0; b + 1 < image.ExtensionBlockCount; b++)
        {
            const ExtensionBlock &app = image.ExtensionBlocks[b];
            const ExtensionBlock &data = image.ExtensionBlocks[b + 1];
            if (app.Function == APPLICATION_EXT_FUNC_CODE && app.ByteCount == 11 &&
                std::memcmp(app.Bytes, "NETSCAPE2.0", 11) == 0 && data.ByteCount == 3 && data.Bytes[0] == 1)
                r.loops = data.Bytes[1] | data.Bytes[2] << 8;
        }
        GraphicsControlBlock control;
        DGifSavedExtensionToGCB(gif, i, &control);
        r.delays.push_back(control.DelayTime);
        r.images.push_back(canvas);
    }
    r.read = true;
    DGifCloseFile(gif, &error);
    return r;
}

// The frame's pixels outside the mark's box, to compare with a recorded image.
std::vector<unsigned char> OutsideMark(Frame &f)
{
    std::vector<unsigned char> out;
    for (int y = 0; y < f.Height(); y++)
        for (int x = 0; x < f.Width(); x++)
        {
            if (x >= markBox.left && x <= markBox.right && y >= markBox.top && y <= markBox.bottom) continue;
            Rgb c = f.Pixel(x, y);
            out.insert(out.end(), { (unsigned char)c.r, (unsigned char)c.g, (unsigned char)c.b });
        }
    return out;
}

std::vector<unsigned char> OutsideMark(const Recording &r, size_t image)
{
    std::vector<unsigned char> out;
    for (int y = 0; y < r.height; y++)
        for (int x = 0; x < r.width; x++)
        {
            if (x >= markBox.left && x <= markBox.right && y >= markBox.top && y <= markBox.bottom) continue;
            Rgb c = r.Pixel(image, x, y);
            out.insert(out.end(), { (unsigned char)c.r, (unsigned char)c.g, (unsigned char)c.b });
        }
    return out;
}

// The whole frame, RGB rows from the top.
std::vector<unsigned char> Whole(Frame &f)
{
    std::vector<unsigned char> out;
    out.reserve((size_t)f.Width() * f.Height() * 3);
    for (int y = 0; y < f.Height(); y++)
        for (int x = 0; x < f.Width(); x++)
        {
            Rgb c = f.Pixel(x, y);
            out.insert(out.end(), { (unsigned char)c.r, (unsigned char)c.g, (unsigned char)c.b });
        }
    return out;
}

// A screenshot's file, read with raylib, as RGB rows from the top; empty when unreadable.
// `opaque` tells whether every pixel's alpha is 255.
std::vector<unsigned char> ReadPng(const std::string &path, bool *opaque = nullptr)
{
    Image image = LoadImage(path.c_str());
    std::vector<unsigned char> out;
    if (image.data != nullptr && image.format == PIXELFORMAT_UNCOMPRESSED_R8G8B8A8)
    {
        const unsigned char *p = (const unsigned char *)image.data;
        bool allOpaque = true;
        for (int i = 0; i < image.width * image.height; i++, p += 4)
        {
            out.insert(out.end(), { p[0], p[1], p[2] });
            allOpaque = allOpaque && p[3] == 255;
        }
        if (opaque != nullptr) *opaque = allOpaque;
    }
    UnloadImage(image);
    return out;
}

size_t Digest(const std::vector<unsigned char> &pixels)
{
    return std::hash<std::string>()(std::string(pixels.begin(), pixels.end()));
}

void PressCapture(Frame &f, bool control)
{
    if (control) f.RealKeyDown(KEY_LEFT_CONTROL);
    f.RealKeyDown(KEY_F12);
}

void ReleaseCapture(Frame &f)
{
    f.RealKeyUp(KEY_F12);
    f.RealKeyUp(KEY_LEFT_CONTROL);
}

// Ctrl+F12 held for two frames from the scene's frame `start` and again from `stop`: a recording
// of the frames between.
void RecordBetween(Frame &f, int start, int stop)
{
    const int n = f.sceneFrame;
    if (n == start || n == stop) PressCapture(f, true);
    if (n == start + 2 || n == stop + 2) ReleaseCapture(f);
}

int Occurrences(const std::string &text, const std::string &what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        n++;
    return n;
}
} // namespace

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

// The CPU time the calling thread has used, in milliseconds.
static double ThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
}

// A screenshot only reads the frame back in the frame it is asked in: the frames keep coming on
// time while the file is encoded and written, and the file is that frame, pixel for pixel.
TEST(Capture, ScreenshotInPlayCostsNoFrameAndIsTheFrameAskedIn)
{
    // The bird is falling faster each frame here, so every frame differs from the next.
    const int pressFrame = 30, shotFrame = pressFrame + 1, watchedFrames = 30;
    // A frame at 60 a second, with room to spare. What the game's own thread spends is counted,
    // not the time on the clock: on a machine busy with other work the clock runs on while the
    // game waits for a core, but encoding a picture in the frame costs its thread 100 ms anyway.
    const double frameTimeMs = 25.0;
    std::map<int, std::vector<unsigned char>> frames;
    std::vector<double> intervalsMs; // game thread CPU to each frame from the one before, from the shot on
    double last = 0;
    std::vector<unsigned char> shot;
    bool opaque = false;
    RunLog log = RunGameIn(
        CopyPicture,
        [&](Frame &f) {
            if (f.Is(Scene::titleMenu, 2)) f.Click(690, 270);
            if (f.scene != Scene::game) return;
            int n = f.sceneFrame;
            double now = ThreadCpuMs();
            if (n >= shotFrame && n < shotFrame + watchedFrames) intervalsMs.push_back(now - last);
            if (n == pressFrame) PressCapture(f, false);
            if (n == pressFrame + 2) ReleaseCapture(f);
            if (n >= pressFrame && n <= shotFrame + 1) frames[n] = Whole(f);
            if (n == shotFrame + watchedFrames) f.Quit();
            last = ThreadCpuMs(); // reading the frame above is the test's cost
        },
        3000,
        [&](const std::string &folder) {
            shot = ReadPng(folder + "/screenshot000.png", &opaque);
        });
    EXPECT_EQ(log.exitCode, 0);
    ASSERT_EQ(shot.size(), (size_t)1200 * 900 * 3) << log.output;
    EXPECT_TRUE(shot == frames[shotFrame]) << "the screenshot is not the frame it was asked in";
    EXPECT_FALSE(shot == frames[shotFrame - 1]);
    EXPECT_FALSE(shot == frames[shotFrame + 1]);
    EXPECT_TRUE(opaque);
    ASSERT_EQ(intervalsMs.size(), (size_t)watchedFrames);
    for (size_t i = 0; i < intervalsMs.size(); i++)
        EXPECT_LE(intervalsMs[i], frameTimeMs) << "frame " << shotFrame + i << ", from the screenshot's on";
    EXPECT_NE(log.output.find("INFO: SYSTEM: [screenshot000.png] Screenshot taken successfully"),
              std::string::npos);
}

// A burst in play: F12 every `every` frames from play frame `first`, `presses` times, each held
// across two frames. `taken` sees each frame a press is taken in; true once the burst is over.
static bool PressF12Repeatedly(Frame &f, int first, int presses, int every,
                               const std::function<void()> &taken)
{
    int n = f.sceneFrame - first;
    if (n >= 0 && n < presses * every)
    {
        if (n % every == 0) PressCapture(f, false);
        if (n % every == 1) taken();
        if (n % every == 2) ReleaseCapture(f);
    }
    return n == presses * every;
}

// Presses in quick succession each give their own file, numbered in the order of the presses,
// each the frame it was asked in.
TEST(Capture, BurstOfScreenshotsGivesAFileForEachInOrder)
{
    const int presses = 6, firstPress = 20, pressEvery = 3;
    std::vector<std::vector<unsigned char>> asked; // the frame each press was taken in
    std::vector<std::vector<unsigned char>> shots;
    bool extraShot = true;
    RunLog log = RunGameIn(
        CopyPicture,
        [&](Frame &f) {
            if (f.Is(Scene::titleMenu, 2)) f.Click(690, 270);
            if (f.scene != Scene::game) return;
            if (PressF12Repeatedly(f, firstPress, presses, pressEvery, [&] {
                    asked.push_back(Whole(f));
                }))
                f.Quit();
        },
        3000,
        [&](const std::string &folder) {
            for (int i = 0; i < presses; i++)
                shots.push_back(ReadPng(folder + "/screenshot00" + std::to_string(i) + ".png"));
            extraShot = Exists(folder + "/screenshot00" + std::to_string(presses) + ".png");
        });
    EXPECT_EQ(log.exitCode, 0);
    ASSERT_EQ(asked.size(), (size_t)presses);
    for (int i = 0; i < presses; i++)
    {
        EXPECT_TRUE(shots[i] == asked[i])
            << "screenshot00" << i << ".png is not press " << i + 1 << "'s frame";
        std::string line =
            "INFO: SYSTEM: [screenshot00" + std::to_string(i) + ".png] Screenshot taken successfully";
        EXPECT_NE(log.output.find(line), std::string::npos) << log.output;
        if (i > 0)
        {
            std::string before = "[screenshot00" + std::to_string(i - 1) + ".png] Screenshot taken";
            EXPECT_LT(log.output.find(before), log.output.find(line)) << "logged out of order";
        }
    }
    EXPECT_FALSE(extraShot);
    EXPECT_EQ(Occurrences(log.output, "Screenshot taken successfully"), presses);
}

// Far more presses than the encoder keeps up with: each press gives its file, in order, or is
// refused with a warning; frames never pile up waiting (how many are refused depends on the
// machine's speed).
TEST(Capture, ScreenshotsPastTheEncodersRoomAreRefusedWithAWarning)
{
    const int presses = 40, firstPress = 20, pressEvery = 3;
    std::vector<size_t> asked; // a digest of the frame each press was taken in
    std::vector<size_t> shots;
    RunLog log = RunGameIn(
        CopyPicture,
        [&](Frame &f) {
            if (f.Is(Scene::titleMenu, 2)) f.Click(690, 270);
            if (f.scene != Scene::game) return;
            // The bird is kept in the air, so that every frame differs.
            if (f.sceneFrame % 20 == 0) f.TapKey(KEY_UP);
            if (PressF12Repeatedly(f, firstPress, presses, pressEvery, [&] {
                    asked.push_back(Digest(Whole(f)));
                }))
                f.Quit();
        },
        3000,
        [&](const std::string &folder) {
            for (int i = 0; i <= presses; i++)
            {
                char name[32];
                std::snprintf(name, sizeof name, "/screenshot%03d.png", i);
                if (Exists(folder + name)) shots.push_back(Digest(ReadPng(folder + name)));
            }
        });
    EXPECT_EQ(log.exitCode, 0);
    int saved = Occurrences(log.output, "Screenshot taken successfully");
    int refused =
        Occurrences(log.output, "WARNING: SYSTEM: Screenshot not taken: the screenshots before it are still "
                                "being saved");
    std::cout << saved << " saved, " << refused << " refused\n";
    EXPECT_EQ(saved + refused, presses);
    ASSERT_EQ(shots.size(), (size_t)saved);
    // The files are the frames of the presses that were taken, in the order of the presses.
    size_t next = 0;
    for (size_t shot : shots)
    {
        while (next < asked.size() && asked[next] != shot)
            next++;
        EXPECT_LT(next, asked.size()) << "a screenshot is no press's frame, or out of order";
        next++;
    }
}

// A shared recording loops forever, and each image is shown for its own frames: two game
// frames are 3.33 hundredths of a second, which the delays follow image by image (3, 4, 3, ...),
// not only in their total.
TEST(Capture, RecordingLoopsForeverAndEachImageLastsItsOwnFrames)
{
    const int pressFrame = 10, stopFrame = 70;
    Recording gif;
    RunLog log = RunGameIn(
        CopyPicture,
        [&](Frame &f) {
            if (f.scene != Scene::titleMenu) return;
            int n = f.sceneFrame;
            RecordBetween(f, pressFrame, stopFrame);
            if (n == stopFrame + 10) f.Quit();
        },
        3000,
        [&](const std::string &folder) {
            gif = ReadGif(folder + "/screenrec000.gif");
        });
    EXPECT_EQ(log.exitCode, 0);
    ASSERT_TRUE(gif.read) << log.output;
    EXPECT_EQ(gif.loops, 0);
    ASSERT_EQ(gif.images.size(), (size_t)(stopFrame - pressFrame) / 2);
    for (size_t i = 0; i < gif.images.size(); i++)
    {
        // Image i ends at game frame 2(i+1): at round(2(i+1) * 100 / 60) hundredths.
        int end = (int)std::lround(2.0 * (i + 1) * 100.0 / 60.0);
        int start = (int)std::lround(2.0 * i * 100.0 / 60.0);
        EXPECT_EQ(gif.delays[i], end - start) << "image " << i;
    }
}

// Without a thread of its own (the browser's recorder) a frame's pixels come in after the frame
// is added, once the frame is shown: what is encoded is the pixels there when EncodeQueued runs,
// image by image, and the file is only finished by the EncodeQueued after Finish.
TEST(Capture, RecorderWithoutAThreadEncodesThePixelsThatCameInLater)
{
    char folder[] = "/tmp/zephlit-gif-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/screenrec000.gif";
    const int width = 4, height = 2;
    const Rgb colours[] = { { 230, 41, 55 }, { 0, 121, 241 }, { 0, 228, 48 } };
    // RGBA, as WebGL reads.
    auto fill = [&](unsigned char *pixels, const Rgb &c) {
        for (int i = 0; i < width * height; i++)
        {
            pixels[4 * i] = (unsigned char)c.r;
            pixels[4 * i + 1] = (unsigned char)c.g;
            pixels[4 * i + 2] = (unsigned char)c.b;
            pixels[4 * i + 3] = 255;
        }
    };
    {
        GifRecorder recorder(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644), path, width, height,
                             false, false);
        // Two frames added before their pixels are in, then one more after the first encoding.
        unsigned char *first = recorder.FrameBuffer();
        recorder.Add(first, 2);
        unsigned char *second = recorder.FrameBuffer();
        recorder.Add(second, 2);
        fill(first, colours[0]);
        fill(second, colours[1]);
        recorder.EncodeQueued();
        unsigned char *third = recorder.FrameBuffer();
        recorder.Add(third, 2);
        fill(third, colours[2]);
        recorder.Finish();
        EXPECT_FALSE(recorder.Done()) << "finished before its last frame was encoded";
        recorder.EncodeQueued();
        EXPECT_TRUE(recorder.Done());
        EXPECT_TRUE(recorder.Saved()) << recorder.Failure();
    }
    Recording gif = ReadGif(path);
    ASSERT_TRUE(gif.read);
    ASSERT_EQ(gif.images.size(), 3u);
    for (size_t i = 0; i < 3; i++)
        EXPECT_EQ(gif.Pixel(i, 3, 1), colours[i]) << "image " << i;
    EXPECT_EQ(gif.delays, (std::vector<int>{ 3, 4, 3 }));
    std::remove(path.c_str());
    rmdir(folder);
}

namespace
{
// A tiny recording fed by hand, as RecordFrame feeds it: one new colour for each image (RGBA,
// rows from the bottom), or, when every room is taken, the image before kept longer.
struct HandFedRecording
{
    static const int width = 4, height = 2;
    GifRecorder recorder;
    int added = 0;

    HandFedRecording(const std::string &path)
        : recorder(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644), path, width, height, false, false)
    {}
    static Rgb Colour(int image) { return Rgb{ 40 * image % 256, 255 - 30 * image % 256, 100 }; }
    // Returns false when there was no room, and the frames went to the image before.
    bool Next(int frames)
    {
        unsigned char *room = recorder.FrameBuffer();
        if (room == nullptr)
        {
            recorder.Extend(frames);
            return false;
        }
        Rgb c = Colour(added++);
        for (int i = 0; i < width * height; i++)
        {
            room[4 * i] = (unsigned char)c.r;
            room[4 * i + 1] = (unsigned char)c.g;
            room[4 * i + 2] = (unsigned char)c.b;
            room[4 * i + 3] = 255;
        }
        recorder.Add(room, frames);
        return true;
    }
};

std::string TempFolder()
{
    char folder[] = "/tmp/zephlit-gif-XXXXXX";
    return mkdtemp(folder) != nullptr ? folder : "";
}

// Each image's delay, from the game frames at which the images end.
std::vector<int> DelaysOf(const std::vector<int> &endFrames)
{
    std::vector<int> delays;
    long start = 0;
    for (int end : endFrames)
    {
        long stop = std::lround(end * 100.0 / 60.0);
        delays.push_back((int)(stop - start));
        start = stop;
    }
    return delays;
}
} // namespace

// An encoder that falls behind takes every room: the frames that find none keep the image before
// on screen longer, so the file still plays for as long as the game ran, image by image.
TEST(Capture, RecorderKeptBusyKeepsTheTimeOfTheFramesItHadNoRoomFor)
{
    const std::string folder = TempFolder();
    ASSERT_FALSE(folder.empty());
    const std::string path = folder + "/screenrec000.gif";
    std::vector<int> endFrames; // the game frame each image of the file ends at
    int frames = 0;
    {
        HandFedRecording feed(path);
        // The encoder does nothing until every room is taken and three more images find none.
        int roomless = 0;
        while (roomless < 3)
        {
            frames += 2;
            if (feed.Next(2))
                endFrames.push_back(frames);
            else
            {
                endFrames.back() = frames;
                roomless++;
            }
        }
        feed.recorder.EncodeQueued();
        for (int i = 0; i < 2; i++)
        {
            frames += 2;
            ASSERT_TRUE(feed.Next(2)) << "no room once the encoder caught up";
            endFrames.push_back(frames);
        }
        feed.recorder.Finish();
        feed.recorder.EncodeQueued();
        ASSERT_TRUE(feed.recorder.Done());
        EXPECT_TRUE(feed.recorder.Saved()) << feed.recorder.Failure();
        EXPECT_EQ(feed.recorder.Frames(), frames);
        EXPECT_EQ(feed.recorder.Images(), (int)endFrames.size());
    }
    Recording gif = ReadGif(path);
    ASSERT_TRUE(gif.read);
    EXPECT_EQ(gif.delays, DelaysOf(endFrames));
    EXPECT_EQ(gif.TotalDelay(), (int)std::lround(frames * 100.0 / 60.0));
    std::remove(path.c_str());
    rmdir(folder.c_str());
}

// NOTE: the file is meant to be a whole GIF after every write, so that a game killed while
// recording leaves one. A file-size limit stops the writes at every byte in turn (a write across
// it is cut short, the ones after fail, as when the disk fills or the game is killed mid-write):
// whatever is left must read whole, with every image that was wholly written before the cut.
TEST(Capture, RecordingCutShortAtAnyByteLeavesAWholeGifOfItsWrittenImages)
{
    const std::string folder = TempFolder();
    ASSERT_FALSE(folder.empty());
    const int images = 5;
    // The recorder removes a file it could not finish: a second name keeps what it left.
    const std::string path = folder + "/screenrec000.gif", kept = folder + "/kept.gif";
    auto size = [](const std::string &file) {
        return (long)std::ifstream(file, std::ios::ate | std::ios::binary).tellg();
    };
    // Records the images with the file's size limited to `limit` bytes (-1: none). Returns the
    // file's size after its header and after each image.
    auto record = [&](long limit) {
        signal(SIGXFSZ, SIG_IGN);
        rlimit cut = { limit < 0 ? RLIM_INFINITY : (rlim_t)limit, RLIM_INFINITY };
        setrlimit(RLIMIT_FSIZE, &cut);
        std::vector<long> sizes;
        {
            HandFedRecording feed(path);
            link(path.c_str(), kept.c_str());
            sizes.push_back(size(kept));
            for (int i = 0; i < images; i++)
            {
                feed.Next(2);
                feed.recorder.EncodeQueued();
                sizes.push_back(size(kept));
            }
            feed.recorder.Finish();
            feed.recorder.EncodeQueued();
            EXPECT_TRUE(limit >= 0 || feed.recorder.Saved()) << feed.recorder.Failure();
        }
        rlimit unlimited = { RLIM_INFINITY, RLIM_INFINITY };
        setrlimit(RLIMIT_FSIZE, &unlimited);
        signal(SIGXFSZ, SIG_DFL);
        std::remove(path.c_str());
        return sizes;
    };
    const std::vector<long> sizes = record(-1);
    ASSERT_EQ(ReadGif(kept).images.size(), (size_t)images);
    // giflib takes no GIF without an image: before the first, the header and its trailer.
    const std::string header = Contents(kept).substr(0, sizes[0] - 1) + ";";
    std::remove(kept.c_str());

    for (long limit = sizes[0]; limit <= sizes.back(); limit++)
    {
        record(limit);
        size_t written = 0; // the images wholly in the file, each with the trailer after it
        while (written < (size_t)images && sizes[written + 1] <= limit)
            written++;
        if (written == 0)
        {
            ASSERT_EQ(Contents(kept).substr(0, header.size()), header) << "cut at byte " << limit;
            std::remove(kept.c_str());
            continue;
        }
        Recording gif = ReadGif(kept);
        ASSERT_TRUE(gif.read) << "giflib cannot read the file cut at byte " << limit << " of "
                              << sizes.back();
        ASSERT_EQ(gif.images.size(), written) << "cut at byte " << limit;
        for (size_t i = 0; i < written; i++)
            ASSERT_EQ(gif.Pixel(i, 0, 0), HandFedRecording::Colour((int)i))
                << "cut at " << limit << ", image " << i;
        // Kept for the players' tools below, named by what each must find in it.
        const std::string name =
            folder + "/cut" + std::to_string(limit) + "-" + std::to_string(written) + ".gif";
        ASSERT_EQ(rename(kept.c_str(), name.c_str()), 0);
    }
    // ImageMagick's identify and Pillow, as players' tools read a GIF: every image of every cut
    // file, each file's count as its name says.
    const std::string pillow = "/usr/bin/python3 -c '\n"
                               "import sys\n"
                               "from PIL import Image\n"
                               "for path in sys.argv[1:]:\n"
                               "    with Image.open(path) as gif:\n"
                               "        for n in range(gif.n_frames):\n"
                               "            gif.seek(n)\n"
                               "            gif.load()\n"
                               "            print(path)\n"
                               "' " +
                               folder + "/cut*.gif 2>&1";
    const std::string identify = "identify -format '%d/%f\\n' " + folder + "/cut*.gif 2>&1";
    for (const std::string &command : { identify, pillow })
    {
        std::map<std::string, int> seen;
        std::string output;
        FILE *reader = popen(command.c_str(), "r");
        ASSERT_NE(reader, nullptr);
        char line[4096];
        while (std::fgets(line, sizeof line, reader) != nullptr)
        {
            output += line;
            seen[std::string(line, std::strcspn(line, "\n"))]++;
        }
        EXPECT_EQ(pclose(reader), 0) << command << ":\n" << output;
        for (long limit = sizes[1]; limit <= sizes.back(); limit++)
        {
            size_t written = 0;
            while (written < (size_t)images && sizes[written + 1] <= limit)
                written++;
            const std::string name =
                folder + "/cut" + std::to_string(limit) + "-" + std::to_string(written) + ".gif";
            EXPECT_EQ(seen[name], (int)written) << command.substr(0, command.find(' ')) << " on " << name;
        }
    }
    ASSERT_EQ(system(("rm -rf " + folder).c_str()), 0);
}

namespace
{
// The entries of a /proc folder: descriptor or thread numbers, with what each links to.
std::map<int, std::string> ProcEntries(const char *folder)
{
    std::map<int, std::string> entries;
    DIR *dir = opendir(folder);
    if (dir == nullptr) return entries;
    while (const dirent *entry = readdir(dir))
    {
        if (entry->d_name[0] == '.') continue;
        char target[4096] = "";
        std::string path = std::string(folder) + "/" + entry->d_name;
        ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
        entries[std::atoi(entry->d_name)] = n > 0 ? std::string(target, n) : "";
    }
    closedir(dir);
    return entries;
}

std::string Listing(const std::map<int, std::string> &entries)
{
    std::string text;
    for (const auto &[number, target] : entries)
        text += std::to_string(number) + " -> " + target + "\n";
    return text;
}

// One thread of the process held still inside a signal handler until let go: a screenshot
// encoder kept busy, however fast the machine.
int holdPipe[2] = { -1, -1 };
volatile sig_atomic_t threadHeld = 0;

void HoldThisThread(int)
{
    int saved = errno;
    threadHeld = 1;
    char letGo;
    while (read(holdPipe[0], &letGo, 1) < 0 && errno == EINTR)
    {}
    threadHeld = 0;
    errno = saved;
}

bool HoldThread(int thread)
{
    if (pipe(holdPipe) != 0) return false;
    struct sigaction action = {};
    action.sa_handler = HoldThisThread;
    sigemptyset(&action.sa_mask);
    sigaction(SIGUSR1, &action, nullptr);
    if (syscall(SYS_tgkill, getpid(), thread, SIGUSR1) != 0) return false;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!threadHeld && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return threadHeld;
}

void LetThreadGo()
{
    if (write(holdPipe[1], "x", 1) != 1) ADD_FAILURE() << "could not let the thread go";
    while (threadHeld)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    close(holdPipe[0]);
    close(holdPipe[1]);
}
} // namespace

// The menu with "Game Start" under the pointer, whose outline is drawn see-through: every
// screenshot is opaque in its file and the frame's colours. With the encoder held busy after the
// first, eight more wait for it and the ninth waiting is refused, on any machine; once the
// encoder is free the next press takes the refused one's number. No descriptor stays open.
TEST(Capture, MenuScreenshotsAreOpaqueEightWaitTheNinthIsRefusedAndNoFileStaysOpen)
{
    const int waiting = 8, heldPresses = waiting + 1, firstHeldPress = 20, pressEvery = 3;
    const int lastPress = firstHeldPress + heldPresses * pressEvery + 5;
    std::vector<std::vector<unsigned char>> asked; // the frame each press was taken in
    std::map<int, std::string> descriptorsBefore, descriptorsAfter, threadsBefore;
    int writer = 0;
    bool held = false;
    std::vector<std::vector<unsigned char>> shots;
    std::vector<bool> opaque;
    bool extraShot = true;
    RunLog log = RunGameIn(
        CopyPicture,
        [&](Frame &f) {
            if (f.scene != Scene::titleMenu) return;
            int n = f.sceneFrame;
            if (n == 2) f.MouseTo(690, 270);
            // The first screenshot starts the encoder's thread.
            if (n == 10)
            {
                descriptorsBefore = ProcEntries("/proc/self/fd");
                threadsBefore = ProcEntries("/proc/self/task");
                PressCapture(f, false);
            }
            if (n == 11) asked.push_back(Whole(f));
            if (n == 12) ReleaseCapture(f);
            if (n == 13)
            {
                FinishScreenshots();
                // The encoder's thread keeps the process's name; the drivers name theirs.
                auto name = [](int thread) {
                    std::string text;
                    std::ifstream("/proc/self/task/" + std::to_string(thread) + "/comm") >> text;
                    return text;
                };
                std::vector<int> started;
                for (const auto &[thread, link] : ProcEntries("/proc/self/task"))
                    if (threadsBefore.count(thread) == 0 && name(thread) == name(getpid()))
                        started.push_back(thread);
                ASSERT_EQ(started.size(), 1u) << "the first screenshot started no encoder thread of its own";
                writer = started[0];
                held = HoldThread(writer);
                ASSERT_TRUE(held) << "the encoder's thread was not held";
            }
            if (PressF12Repeatedly(f, firstHeldPress, heldPresses, pressEvery, [&] {
                    asked.push_back(Whole(f));
                }))
            {
                if (held) LetThreadGo();
                FinishScreenshots();
                PressCapture(f, false);
            }
            if (n == firstHeldPress + heldPresses * pressEvery + 1) asked.push_back(Whole(f));
            if (n == firstHeldPress + heldPresses * pressEvery + 2) ReleaseCapture(f);
            if (n == lastPress)
            {
                FinishScreenshots();
                descriptorsAfter = ProcEntries("/proc/self/fd");
                f.Quit();
            }
        },
        3000,
        [&](const std::string &folder) {
            for (int i = 0; i <= waiting + 1; i++)
            {
                bool allOpaque = false;
                char name[32];
                std::snprintf(name, sizeof name, "/screenshot%03d.png", i);
                shots.push_back(ReadPng(folder + name, &allOpaque));
                opaque.push_back(allOpaque);
            }
            extraShot = Exists(folder + "/screenshot010.png");
        });
    signal(SIGUSR1, SIG_DFL);
    EXPECT_EQ(log.exitCode, 0);
    ASSERT_TRUE(held);
    const std::string refusal =
        "WARNING: SYSTEM: Screenshot not taken: the screenshots before it are still being saved";
    EXPECT_EQ(Occurrences(log.output, refusal), 1) << log.output;
    EXPECT_EQ(Occurrences(log.output, "Screenshot taken successfully"), waiting + 2) << log.output;
    // Refused while the eight waited, before any of them was written.
    EXPECT_LT(log.output.find(refusal), log.output.find("[screenshot001.png] Screenshot taken successfully"));
    EXPECT_NE(log.output.find("[screenshot009.png] Screenshot taken successfully"), std::string::npos);
    EXPECT_FALSE(extraShot) << "screenshot010.png: a press past the room was taken";
    // Presses 1..9 and the one after the encoder was let go are the files, the 10th refused.
    ASSERT_EQ(asked.size(), (size_t)heldPresses + 2);
    asked.erase(asked.begin() + heldPresses);
    for (size_t i = 0; i < shots.size(); i++)
    {
        EXPECT_TRUE(shots[i] == asked[i]) << "screenshot00" << i << ".png is not its press's frame";
        EXPECT_TRUE(opaque[i]) << "screenshot00" << i << ".png has see-through pixels";
    }
    EXPECT_EQ(Listing(descriptorsAfter), Listing(descriptorsBefore)) << "descriptors left open";
}
