#include "harness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace
{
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
    EXPECT_EQ(closeRequestsSeen, 4);
    EXPECT_EQ(menuFrames, 40);
    EXPECT_EQ(log.exitCode, 0);
}

TEST(Shell, SplashLastsTwoSecondsAtSixtyFramesPerSecond)
{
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
        if (f.Is(Scene::logo, 11)) minimised = IsWindowState(FLAG_WINDOW_MINIMIZED);
        if (f.scene == Scene::logo && f.sceneFrame > 10) framesWhileMinimised++;
        if (f.Is(Scene::titleMenu, 1))
        {
            f.SetIconic(false);
            f.Quit();
        }
    });
    EXPECT_TRUE(minimised);
    EXPECT_EQ(framesWhileMinimised, 110);
}

TEST(Shell, WithoutADisplayTheGameEndsWithStatus1AfterAFatalLine)
{
    std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY " ZEPHLIT_EXECUTABLE " 2>&1";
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
}
