// F12's screenshots: read back in the frame they are asked in and encoded off the frame path,
// in order, however many come at once, and refused with a warning past the encoder's room.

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
