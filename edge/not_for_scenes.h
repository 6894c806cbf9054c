#pragma once

// Every header of the edge but window.h, of the captures, of the desktop and of the platforms
// includes this. The scenes, the button and the bird are built with ZEPHLIT_SCENE defined
// (CMakeLists.txt): they read keys and the pointer from raylib, draw with raylib and reach the
// window through edge/window.h alone, so that a new device or platform never changes them.
#ifdef ZEPHLIT_SCENE
#error                                                                                                       \
    "a scene reads input from raylib and reaches the window through edge/window.h alone: devices, captures and platforms stay behind the edge"
#endif
