// GLFW as emscripten provides it, plus the two GLFW 3.3 calls raylib 6.0's web platform makes.
// Debian 12's emscripten (3.1.6) emulates GLFW 3.2, which has neither. Both only matter for a
// resizable canvas or a page zoom, which the game does not use, so they do nothing here.
// raylib and the game both find this header first (it is on their include path ahead of
// emscripten's own), so neither needs a change.

#pragma once

#include_next <GLFW/glfw3.h>

#if GLFW_VERSION_MAJOR == 3 && GLFW_VERSION_MINOR < 3

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*GLFWwindowcontentscalefun)(GLFWwindow *window, float xscale, float yscale);

// The canvas's size is set by the game alone; there is no window attribute to change.
static inline void glfwSetWindowAttrib(GLFWwindow *window, int attrib, int value)
{
    (void)window;
    (void)attrib;
    (void)value;
}

// emscripten 3.1.6 reports no content scale changes, so there is never a callback to make.
static inline GLFWwindowcontentscalefun glfwSetWindowContentScaleCallback(GLFWwindow *window,
                                                                          GLFWwindowcontentscalefun callback)
{
    (void)window;
    (void)callback;
    return 0;
}

#ifdef __cplusplus
}
#endif

#endif
