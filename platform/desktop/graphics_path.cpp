// The OpenGL the desktop's driver offers, and what the game does with it.

#include "platform/presentation.h"

#include "platform/desktop/message_box.h"

// GLFW's header brings in the system's GL header, and on Windows without <windows.h>, whose
// Rectangle, CloseWindow and LoadImage would clash with raylib's.
#include <GLFW/glfw3.h>
#include <raylib.h>

static const int wantedMajor = 2, wantedMinor = 1; // what raylib is built to draw with
// The driver's own OpenGL from which the log says no fallback was needed.
static const int fullMajor = 3, fullMinor = 3;

static const char *const belowTheFloor =
    "Zephlit needs OpenGL 2.1 or later: install your graphics card's driver";

void TellGraphicsPath()
{
    GLFWwindow *window = glfwGetCurrentContext();
    if (window == nullptr) return;
    int major = glfwGetWindowAttrib(window, GLFW_CONTEXT_VERSION_MAJOR);
    int minor = glfwGetWindowAttrib(window, GLFW_CONTEXT_VERSION_MINOR);
    const char *version = (const char *)glGetString(GL_VERSION);
    if (version == nullptr) version = "of an unknown version";
    if (major > fullMajor || (major == fullMajor && minor >= fullMinor))
        TraceLog(LOG_INFO, "DISPLAY: OpenGL %s offered by the driver: drawing with OpenGL %d.%d", version,
                 wantedMajor, wantedMinor);
    else
        TraceLog(LOG_INFO,
                 "DISPLAY: OpenGL 3.3 not offered by the driver (OpenGL %s): drawing with OpenGL %d.%d",
                 version, wantedMajor, wantedMinor);
}

// raylib leaves GLFW ended and its error gone: a hidden window asked for again tells whether the
// windowing system was there and only its OpenGL fell short.
static bool OpenGlBelowTheFloor()
{
    GLFWerrorfun raylibErrors = glfwSetErrorCallback(nullptr); // said once already, by raylib
    bool below = false;
    if (glfwInit() == GLFW_TRUE)
    {
        glfwDefaultWindowHints();
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, wantedMajor);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, wantedMinor);
        GLFWwindow *probe = glfwCreateWindow(1, 1, "", nullptr, nullptr);
        int error = glfwGetError(nullptr);
        if (probe != nullptr) glfwDestroyWindow(probe);
        below = probe == nullptr && (error == GLFW_VERSION_UNAVAILABLE || error == GLFW_API_UNAVAILABLE ||
                                     error == GLFW_FORMAT_UNAVAILABLE);
        glfwTerminate();
    }
    glfwSetErrorCallback(raylibErrors);
    return below;
}

void EndForWantOfAWindow()
{
    if (!OpenGlBelowTheFloor()) TraceLog(LOG_FATAL, "Failed to initialize Graphic Device");
    ShowProblemToPlayer(belowTheFloor);
    TraceLog(LOG_FATAL, "%s", belowTheFloor);
}
