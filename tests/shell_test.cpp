#include "harness.h"
#include "ownx.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Passed to posix_spawn so that the child gets the environment as it stands at that moment,
// display settings included.
extern char **environ;

namespace
{
// Uses the steady clock, so changes to the system time don't disturb it; only differences between
// two results mean anything.
double Seconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
} // namespace

TEST(Shell, CloseRequestsAndEscapeLeaveTheSplashAndMenuRunning)
{
    int closeRequestsSeen = 0;
    int menuFrames = 0;
    RunLog log = RunGame([&](Frame &f) {
        if (f.scene == Scene::titleMenu) menuFrames = f.sceneFrame;
        // The game never asks, but the test does: it proves each request really arrived.
        closeRequestsSeen += WindowShouldClose();
        for (Scene s : { Scene::logo, Scene::titleMenu })
        {
            if (f.Is(s, 10)) f.RealKeyDown(KEY_ESCAPE);
            if (f.Is(s, 12)) f.RealKeyUp(KEY_ESCAPE);
            if (f.Is(s, 20)) f.RequestClose();
        }
        if (f.Is(Scene::titleMenu, 40)) f.Quit();
    });
    // ESC is raylib's default exit key, so a real press raises the same flag as a close request:
    // two scenes with two requests each make 4, each seen for one frame.
    EXPECT_EQ(closeRequestsSeen, 4);
    EXPECT_EQ(menuFrames, 40);
    EXPECT_EQ(log.exitCode, 0);
}

TEST(Shell, SplashLastsTwoSecondsAtSixtyFramesPerSecond)
{
    // Only a lower bound is checked, 119 / 60 - 0.05 or about 1.93 s, so a slow machine still
    // passes.
    double first = 0, last = 0;
    RunGame([&](Frame &f) {
        if (f.Is(Scene::logo, 1)) first = Seconds();
        if (f.Is(Scene::logo, 120))
        {
            last = Seconds();
            f.Quit();
        }
    });
    // 119 frame periods between the first and the last splash frame; an unpaced loop takes
    // a small fraction of that.
    EXPECT_GT(last - first, 119.0 / 60.0 - 0.05);
}

TEST(Shell, MinimisedWindowKeepsProducingFrames)
{
    bool minimised = false;
    int framesWhileMinimised = 0;
    RunGame([&](Frame &f) {
        if (f.Is(Scene::logo, 10)) f.SetIconic(true);
        // Read a frame after the change, because raylib learns of it from events polled at the end
        // of a frame.
        if (f.Is(Scene::logo, 11)) minimised = IsWindowState(FLAG_WINDOW_MINIMIZED);
        if (f.scene == Scene::logo && f.sceneFrame > 10) framesWhileMinimised++;
        if (f.Is(Scene::titleMenu, 1))
        {
            f.SetIconic(false);
            f.Quit();
        }
    });
    EXPECT_TRUE(minimised);
    // Splash frames 11 to 120 make 110; a loop waiting in its event poll would never get through
    // them.
    EXPECT_EQ(framesWhileMinimised, 110);
}

TEST(Shell, WithoutADisplayTheGameEndsWithStatus1AfterAFatalLine)
{
    // Quoted for the shell popen runs: the clone's path may have spaces.
    std::string command =
        "env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR '" ZEPHLIT_EXECUTABLE "' 2>&1";
    FILE *out = popen(command.c_str(), "r");
    ASSERT_NE(out, nullptr);
    std::string text, lastLine, line;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, out) != nullptr)
    {
        text += buffer;
        line += buffer;
        if (!line.empty() && line.back() == '\n')
        {
            lastLine = line;
            line.clear();
        }
    }
    int status = pclose(out);
    ASSERT_TRUE(WIFEXITED(status)) << text;
    EXPECT_EQ(WEXITSTATUS(status), 1) << text;
    EXPECT_EQ(lastLine, "FATAL: Failed to initialize Graphic Device\n") << text;
    EXPECT_NE(text.find("WARNING: GLFW: Failed to initialize GLFW"), std::string::npos) << text;
    // The game's own line first, saying what is missing, and nothing from libwayland.
    EXPECT_NE(
        text.find("ERROR: DISPLAY: No desktop session (neither WAYLAND_DISPLAY nor DISPLAY is set): the game "
                  "needs a Wayland or X11 desktop to open its window\n"),
        std::string::npos)
        << text;
    EXPECT_EQ(text.find("XDG_RUNTIME_DIR"), std::string::npos) << text;
}

TEST(Shell, LosingTheDisplayEndsTheGamePromptly)
{
    StartOwnXServer();
    const char *const argv[] = { ZEPHLIT_EXECUTABLE, nullptr };
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Nothing of the test's output is held by the game, should the test end before it.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t game = 0;
    ASSERT_EQ(posix_spawn(&game, argv[0], &actions, nullptr, (char *const *)argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);

    std::this_thread::sleep_for(std::chrono::milliseconds(1500)); // into the splash
    int status = 0;
    ASSERT_EQ(waitpid(game, &status, WNOHANG), 0) << "the game ended before the display went away";
    StopOwnXServer();
    double deadline = Seconds() + 5.0;
    pid_t ended = 0;
    while ((ended = waitpid(game, &status, WNOHANG)) == 0 && Seconds() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (ended == 0) kill(game, SIGKILL);
    ASSERT_EQ(ended, game) << "the game still ran 5 s after its display went away";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_NE(WEXITSTATUS(status), 0);
}

// A window made another shape than the frame (a player dragging its edge): the frame shows at its
// own size in the middle, between black bars. Every frame floods the window's drawing with
// magenta once it is read, so a bar left uncleared would show it.
TEST(Shell, WindowOfAnotherShapeShowsTheFrameBetweenBlackBars)
{
    const Rgb black = RgbOf(BLACK), picture = Rgb{ 250, 196, 40 }; // a pixel of the menu's picture
    std::vector<std::string> wrong;
    RunLog log = RunGame([&](Frame &f) {
        if (f.scene != Scene::titleMenu) return;
        int n = f.sceneFrame;
        if (n == 5) f.ResizeWindow(1000, 450);
        if (n >= 30)
        {
            std::ostringstream seen;
            seen << f.Width() << "x" << f.Height() << ": " << f.Pixel(50, 200) << " " << f.Pixel(950, 200)
                 << " " << f.Pixel(584, 130);
            std::ostringstream expected;
            expected << "1000x450: " << black << " " << black << " " << picture;
            if (seen.str() != expected.str())
                wrong.push_back("menu frame " + std::to_string(n) + ": " + seen.str());
        }
        f.Flood(MAGENTA);
        if (n == 40) f.Quit();
    });
    EXPECT_EQ(log.exitCode, 0);
    EXPECT_TRUE(wrong.empty()) << "the bars at x 50 and 950 and the picture's pixel at 584, 130 in "
                               << wrong.front();
}

// The menu's window made half as large again (1200x675): a click acts on the game pixel the
// window shows under it. Window row 436 shows game row 291, just below "Game Start" (rows 250 to
// 290), and row 435 shows row 290, its bottom edge.
TEST(Shell, AtOneAndAHalfAClickActsOnTheGamePixelShownUnderIt)
{
    const int column = 1000;                  // game column 666, inside the button
    std::vector<std::pair<int, Scene>> after; // (window row clicked, the scene 20 frames later)
    int row = 436;
    RunLog log = RunGame([&](Frame &f) {
        int n = f.sceneFrame;
        if (f.scene == Scene::game)
        {
            after.push_back({ row, f.scene });
            f.Quit();
            return;
        }
        if (f.scene != Scene::titleMenu) return;
        if (n == 5) f.ResizeWindow(1200, 675);
        if (n == 30 || n == 60) f.RealPointerTo(column, row);
        if (n == 32 || n == 62) f.RealLeftButton(true);
        if (n == 34 || n == 64) f.RealLeftButton(false);
        if (n == 54)
        {
            after.push_back({ row, f.scene });
            row = 435;
        }
        if (n == 90) f.Quit();
    });
    EXPECT_EQ(log.exitCode, 0);
    EXPECT_EQ(after, (std::vector<std::pair<int, Scene>>{ { 436, Scene::titleMenu }, { 435, Scene::game } }))
        << "(window row clicked, the scene after it)";
}
