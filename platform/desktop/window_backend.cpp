#include "platform/presentation.h"

#include <raylib.h>

#if defined(__linux__)
#include <GLFW/glfw3.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

static bool Set(const char *name)
{
    const char *value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

// Where GLFW starts on Wayland first: a Wayland display named, and no session that says X11.
static bool WaylandChosen()
{
    const char *session = std::getenv("XDG_SESSION_TYPE");
    return Set("WAYLAND_DISPLAY") && (session == nullptr || std::strcmp(session, "x11") != 0);
}

// No display named, nor the default Wayland socket there to find: a text console, an SSH login.
static bool NoDesktopSession()
{
    if (Set("WAYLAND_DISPLAY") || Set("DISPLAY")) return false;
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    return runtime == nullptr || access((std::string(runtime) + "/wayland-0").c_str(), F_OK) != 0;
}
#endif

void InitWindowOnAWindowingSystem(int width, int height, const char *title)
{
#if defined(__linux__)
    // Without a Wayland display named GLFW would still try one first, and libwayland would print
    // an error where no runtime folder is set (a test's or a service's X server): X11 at once.
    if (!Set("WAYLAND_DISPLAY") && Set("DISPLAY")) glfwInitHint(GLFW_PLATFORM, GLFW_PLATFORM_X11);
    // The player is told what is missing in the game's own words; X11 alone is tried, which
    // fails quietly, where libwayland would add an error of its own about the runtime folder.
    if (NoDesktopSession())
    {
        TraceLog(LOG_ERROR, "DISPLAY: No desktop session (neither WAYLAND_DISPLAY nor DISPLAY is set): "
                            "the game needs a Wayland or X11 desktop to open its window");
        glfwInitHint(GLFW_PLATFORM, GLFW_PLATFORM_X11);
    }
#endif
    InitWindow(width, height, title);
#if defined(__linux__)
    // NOTE: GLFW 3.4 does not fall back to X11 when it cannot start on Wayland (a Wayland
    // library missing, a compositor that went away); raylib then only warns. A player with an
    // X server (XWayland) gets the game there rather than no game.
    if (IsWindowReady() || !WaylandChosen() || !Set("DISPLAY")) return;
    TraceLog(LOG_WARNING,
             "DISPLAY: No window on Wayland (WAYLAND_DISPLAY=%s): the game opens it on X11 "
             "(DISPLAY=%s) instead",
             std::getenv("WAYLAND_DISPLAY"), std::getenv("DISPLAY"));
    glfwInitHint(GLFW_PLATFORM, GLFW_PLATFORM_X11);
    // raylib takes an error left from the first try for the second context's failure.
    glfwGetError(nullptr);
    InitWindow(width, height, title);
#endif
}
