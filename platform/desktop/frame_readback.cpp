// Reading frames back on the desktop, Linux's and Windows' alike: at once, in the frame, which
// costs desktop OpenGL about a millisecond for a whole window.

#include "platform/frames.h"

// GLFW's header brings in the system's GL header (glReadPixels), and on Windows without
// <windows.h>, whose Rectangle, CloseWindow and LoadImage would clash with raylib's.
#include <GLFW/glfw3.h>

#ifndef GL_BGRA
#define GL_BGRA 0x80E1 // OpenGL 1.2, past what some platforms' gl.h declares
#endif

// Desktop OpenGL keeps the window blue first and reads it back as it is.
bool FramesReadAsBgra()
{
    return true;
}

void ReadFrame(unsigned char *pixels, int width, int height)
{
    glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
}

void WhenFramesRead(void (*work)())
{
    work();
}

void FinishReadingFrames() {}
