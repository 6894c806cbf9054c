// The desktop's presentation, Linux's and Windows' alike: the window is sized from the game's
// frame, the monitor's content scale (Xft.dpi on X11, the monitor's DPI on Windows, the output's
// scale on Wayland) and its work area; a frame shown at another size than its own is drawn into a
// texture of its own size and copied into the window scaled, pixel for pixel.
//
// Two units: the window's drawable area (the framebuffer) is in pixels, the window's size and the
// pointer in the window system's units. They are the same on X11 and Windows; on Wayland the
// window's size and the pointer are in points and the framebuffer is points x the content scale,
// and a window has no position its program can ask for or set.

#include "platform/presentation.h"

#include "platform/desktop/letterbox.h"
#include "platform/desktop/wayland_desktop.h"
#include "platform/desktop/window_fit.h"
#include "platform/window_size.h"

// GLFW's header brings in the system's GL header, and on Windows without <windows.h>, whose
// Rectangle, CloseWindow and LoadImage would clash with raylib's.
#include <GLFW/glfw3.h>
#include <raylib.h>
#include <rlgl.h>

#include <cmath>

static GLFWwindow *window = nullptr;
static GLFWframebuffersizefun raylibFramebufferSized = nullptr;
static GLFWcursorposfun raylibPointerMoved = nullptr;

static int frameWidth = 0, frameHeight = 0;   // the game's frame, in game pixels
static int windowWidth = 0, windowHeight = 0; // the window's drawable area, in the window's pixels
static Rectangle picture{};                   // where the frame shows in the window
// The frame drawn, while it is shown at another size than its own; no texture (id 0) while the
// scenes draw straight into the window.
static RenderTexture2D drawnFrame{};
static bool drawingIntoFrame = false; // texture mode is on for drawnFrame
static bool placed = false;           // the window has had its first size and place
static bool layoutChanged = false;    // the window's size changed from outside
static bool rescaleAsked = false;     // the monitor's content scale changed
static bool unitsArePoints = false;   // Wayland: see the top of this file
// Texture framebuffers and the copy out of them, which raylib finds in OpenGL 3.0 or in
// ARB_framebuffer_object alone: without them the frame is shown at its own size.
static bool framesScalable = true;

// Fullscreen (F11, Alt+Enter): the window covers its monitor at the monitor's own mode, and the
// frame shows in it as in any window of another size; see the end of this file.
static GLFWkeyfun raylibKeyPressed = nullptr;
static bool fullscreen = false;
static bool fullscreenAsked = false; // by a key in the last poll, toggled between frames
// Wayland: the window's size as fullscreen was left, until the compositor has sized it.
static WindowBox sizeLeftFor{};
static void KeyPressed(GLFWwindow *pressed, int key, int scancode, int action, int mods);
static void SwitchFullscreen();
static void KeepSizeLeftFullscreenFor();

// Framebuffer pixels per window unit: 1 on X11 and Windows; on Wayland the window's content
// scale, as GLFW 3.4 makes the framebuffer (GLFW_SCALE_FRAMEBUFFER, on by default).
static float PixelsPerUnit()
{
    if (!unitsArePoints) return 1.0f;
    float scale = 1.0f, unusedScaleY = 1.0f;
    glfwGetWindowContentScale(window, &scale, &unusedScaleY);
    return scale > 0.0f ? scale : 1.0f;
}

static bool ShownScaled()
{
    return windowWidth != frameWidth || windowHeight != frameHeight;
}

// NOTE: raylib 6.0 takes the window's drawable size for the screen's size, and GetScreenWidth()
// would report the scaled window's. raylib is told of the game's frame instead, whatever the
// window's size: its screen size, viewport and projection stay the frame's.
static void FramebufferSized(GLFWwindow *sized, int width, int height)
{
    if (width == 0 || height == 0) return; // minimised: nothing to show, raylib ignores it too
    if (frameWidth == 0)
    {
        frameWidth = width;
        frameHeight = height;
    }
    if (width != windowWidth || height != windowHeight) layoutChanged = true;
    windowWidth = width;
    windowHeight = height;
    raylibFramebufferSized(sized, frameWidth, frameHeight);
}

// The pointer reaches raylib, and so the scenes, in game pixels, from window units.
static void PointerMoved(GLFWwindow *moved, double x, double y)
{
    Vector2 pixel = GamePixelAt(Vector2{ (float)x, (float)y });
    raylibPointerMoved(moved, pixel.x, pixel.y);
}

// A move to a monitor of another scale (Windows' WM_DPICHANGED); acted on between frames.
static void ContentScaleChanged(GLFWwindow *, float, float)
{
    rescaleAsked = true;
}

void StartPresentation()
{
    window = glfwGetCurrentContext();
    if (window == nullptr) return;
    unitsArePoints = glfwGetPlatform() == GLFW_PLATFORM_WAYLAND;
    framesScalable = glfwGetWindowAttrib(window, GLFW_CONTEXT_VERSION_MAJOR) >= 3 ||
                     glfwExtensionSupported("GL_ARB_framebuffer_object") == GLFW_TRUE;
    if (!framesScalable)
        TraceLog(LOG_WARNING,
                 "DISPLAY: No framebuffer objects in the driver: frames shown at their own size");
    glfwGetFramebufferSize(window, &windowWidth, &windowHeight);
    raylibFramebufferSized = glfwSetFramebufferSizeCallback(window, FramebufferSized);
    raylibPointerMoved = glfwSetCursorPosCallback(window, PointerMoved);
    glfwSetWindowContentScaleCallback(window, ContentScaleChanged);
    raylibKeyPressed = glfwSetKeyCallback(window, KeyPressed);
    // A fullscreen window that loses the focus stays where it is, as a window does.
    glfwSetWindowAttrib(window, GLFW_AUTO_ICONIFY, GLFW_FALSE);
}

// The monitor under the window's centre.
static GLFWmonitor *MonitorUnderWindow()
{
    int x = 0, y = 0;
    glfwGetWindowPos(window, &x, &y);
    int centreX = x + windowWidth / 2, centreY = y + windowHeight / 2;
    int count = 0;
    GLFWmonitor **monitors = glfwGetMonitors(&count);
    GLFWmonitor *under = glfwGetPrimaryMonitor();
    for (int i = 0; i < count; i++)
    {
        int monitorX = 0, monitorY = 0;
        glfwGetMonitorPos(monitors[i], &monitorX, &monitorY);
        const GLFWvidmode *mode = glfwGetVideoMode(monitors[i]);
        if (mode != nullptr && centreX >= monitorX && centreX < monitorX + mode->width &&
            centreY >= monitorY && centreY < monitorY + mode->height)
            under = monitors[i];
    }
    return under;
}

// The work area (the screen less its panels) of the monitor under the window's centre, in
// window units. On Wayland, where no window knows its place, the first monitor's.
static WindowBox WorkArea()
{
    GLFWmonitor *under = unitsArePoints ? glfwGetPrimaryMonitor() : MonitorUnderWindow();
    WindowBox area{ 0, 0, 0, 0 };
    if (under == nullptr) return area;
    glfwGetMonitorWorkarea(under, &area.x, &area.y, &area.width, &area.height);
    if (!unitsArePoints) return area;
    float scaleX = 1.0f, scaleY = 1.0f;
    glfwGetMonitorContentScale(under, &scaleX, &scaleY);
    // NOTE: an output at a fractional scale (KWin's 1.5) is described to GLFW by its scale
    // rounded up (2), which would take its work area for a smaller one; the window's fractional
    // scale, where the compositor gives it one, is the output's own.
    float windowScale = PixelsPerUnit();
    if (windowScale != std::floor(windowScale) && std::ceil(windowScale) == scaleX)
        scaleX = scaleY = windowScale;
    return WorkAreaInPoints(area, scaleX, scaleY);
}

// What the window's size and place for the frame go by (window_fit.h), from what GLFW reports now.
static FitInputs FitInputsNow()
{
    float scale = 1.0f, unusedScaleY = 1.0f;
    glfwGetWindowContentScale(window, &scale, &unusedScaleY);
    if (!(scale > 0.0f)) scale = 1.0f;
    // Window units per game pixel: on Wayland the framebuffer's own scale makes up the rest.
    float pixelsPerUnit = PixelsPerUnit();

    FitInputs in{};
    in.frameWidth = frameWidth;
    in.frameHeight = frameHeight;
    in.unitsPerPixel = (framesScalable ? scale : 1.0f) / pixelsPerUnit;
    in.work = WorkArea();
    glfwGetWindowFrameSize(window, &in.left, &in.top, &in.right, &in.bottom);
    in.window.width = (int)std::lround(windowWidth / pixelsPerUnit);
    in.window.height = (int)std::lround(windowHeight / pixelsPerUnit);
    in.positioned = !unitsArePoints;
    if (in.positioned) glfwGetWindowPos(window, &in.window.x, &in.window.y);
    in.firstPlace = !placed;
    return in;
}

static WindowBox FittedPlacement()
{
    return FitWindow(FitInputsNow());
}

// NOTE: a Wayland client cannot move its window, and a compositor keeps a floating window's
// top-left corner as it grows (sway does), which can take the grown window past the output's
// edge. Hidden and shown again, the window is placed anew by the compositor, as when it opened.
// Not on GNOME, which would show it empty: there the window grows from where it was, as mutter
// places a window that grows.
static void AskToBePlacedAgain()
{
    glfwHideWindow(window);
    glfwShowWindow(window);
}

static void PlaceWindow(const WindowBox &place)
{
    placed = true;
    float pixelsPerUnit = PixelsPerUnit();
    int width = (int)std::lround(place.width * pixelsPerUnit);
    int height = (int)std::lround(place.height * pixelsPerUnit);
    if (width != windowWidth || height != windowHeight)
    {
        glfwSetWindowSize(window, place.width, place.height);
        // Drawn for the new size from the next frame on, as the system applies it; its size
        // event comes a frame later and says the same, or what the system made of it.
        windowWidth = width;
        windowHeight = height;
    }
    if (unitsArePoints) return;
    int x = 0, y = 0;
    glfwGetWindowPos(window, &x, &y);
    if (place.x != x || place.y != y) glfwSetWindowPos(window, place.x, place.y);
}

// The frame shown as large as the window takes it, its aspect kept, centred; a texture of the
// frame's size to draw into while that is not the frame's own size.
static void LayOutPicture()
{
    layoutChanged = false;
    picture = PictureInWindow(windowWidth, windowHeight, frameWidth, frameHeight);

    bool textureFits = drawnFrame.id != 0 && drawnFrame.texture.width == frameWidth &&
                       drawnFrame.texture.height == frameHeight;
    if (ShownScaled() && textureFits) return;
    if (drawnFrame.id != 0) UnloadRenderTexture(drawnFrame);
    drawnFrame = RenderTexture2D{};
    if (!ShownScaled() || !framesScalable) return;
    drawnFrame = LoadRenderTexture(frameWidth, frameHeight);
    SetTextureFilter(drawnFrame.texture, TEXTURE_FILTER_POINT);
}

static void StopDrawingIntoFrame()
{
    if (!drawingIntoFrame) return;
    EndTextureMode();
    drawingIntoFrame = false;
}

void PresentFramesOfSize(int width, int height)
{
    StopDrawingIntoFrame();
    frameWidth = width;
    frameHeight = height;
    sizeLeftFor = WindowBox{}; // the new frame's size is asked for below
    if (fullscreen)
    {
        // The screen stays the window's; the new frame shows in it.
        raylibFramebufferSized(window, width, height);
        LayOutPicture();
        BeginNextFrame();
        return;
    }
    bool firstPlace = !placed;
    int shownWidth = windowWidth, shownHeight = windowHeight;
    WindowBox place = FittedPlacement();
    if (place.width == width && place.height == height && PixelsPerUnit() == 1.0f)
    {
        // At the frame's own size raylib sizes the window itself, as it always has.
        SetWindowSizeNow(width, height);
        windowWidth = width;
        windowHeight = height;
    }
    else
    {
        // Size queries, the viewport and the projection follow the frame at once; see
        // FramebufferSized.
        raylibFramebufferSized(window, width, height);
    }
    PlaceWindow(place);
    if (unitsArePoints && !firstPlace && (windowWidth > shownWidth || windowHeight > shownHeight) &&
        !OnGnomeDesktop())
        AskToBePlacedAgain();
    LayOutPicture();
    BeginNextFrame();
}

// NOTE: GL's scaled copy out of a framebuffer (glBlitFramebuffer) counts rows from the bottom,
// and where a window pixel's centre falls exactly between two game rows (every third row at 1.5)
// Mesa's takes the one above; the pointer's mapping (letterbox.h), counting from the top, the
// one below. The frame is drawn as a quad instead, sampled by nearest neighbour a hair past each
// centre, right and down, so that each window pixel shows the game pixel the pointer maps it to.
static const float pastCentre = 1.0f / 64; // of a game pixel: past a tie, short of any other

// A copy all the same: nothing blended, so the frame's alpha (below 1 where the outlines blend)
// reaches the window as drawn, as when the scenes draw straight into it.
static void DrawFrameIntoPicture()
{
    rlDrawRenderBatchActive();
    rlViewport(0, 0, windowWidth, windowHeight);
    rlMatrixMode(RL_PROJECTION);
    rlPushMatrix();
    rlLoadIdentity();
    rlOrtho(0, windowWidth, windowHeight, 0, 0, 1);
    rlMatrixMode(RL_MODELVIEW);
    rlPushMatrix();
    rlLoadIdentity();
    rlDisableColorBlend();

    // The texture's rows count from the bottom: its top row is the frame's top one.
    float left = picture.x, top = picture.y;
    float right = picture.x + picture.width, bottom = picture.y + picture.height;
    float uLeft = pastCentre / frameWidth, uRight = 1.0f + uLeft;
    float vTop = 1.0f - pastCentre / frameHeight, vBottom = vTop - 1.0f;
    rlSetTexture(drawnFrame.texture.id);
    rlBegin(RL_QUADS);
    rlColor4ub(255, 255, 255, 255);
    rlTexCoord2f(uLeft, vTop);
    rlVertex2f(left, top);
    rlTexCoord2f(uLeft, vBottom);
    rlVertex2f(left, bottom);
    rlTexCoord2f(uRight, vBottom);
    rlVertex2f(right, bottom);
    rlTexCoord2f(uRight, vTop);
    rlVertex2f(right, top);
    rlEnd();
    rlSetTexture(0);
    rlDrawRenderBatchActive();

    rlEnableColorBlend();
    rlMatrixMode(RL_MODELVIEW);
    rlPopMatrix();
    rlMatrixMode(RL_PROJECTION);
    rlPopMatrix();
    rlMatrixMode(RL_MODELVIEW);
    rlViewport(0, 0, GetRenderWidth(), GetRenderHeight());
}

void ShowDrawnFrame()
{
    if (!drawingIntoFrame) return;
    StopDrawingIntoFrame();
    if (BarsBeside(picture, windowWidth, windowHeight)) ClearBackground(BLACK);
    DrawFrameIntoPicture();
}

void BeginNextFrame()
{
    KeepSizeLeftFullscreenFor();
    if (fullscreenAsked)
    {
        fullscreenAsked = false;
        StopDrawingIntoFrame();
        SwitchFullscreen();
        layoutChanged = true;
    }
    // A fullscreen window keeps the monitor's size; leaving fullscreen fits it anew.
    if (rescaleAsked && !fullscreen)
    {
        rescaleAsked = false;
        StopDrawingIntoFrame();
        PlaceWindow(FittedPlacement());
        layoutChanged = true;
    }
    if (layoutChanged)
    {
        StopDrawingIntoFrame();
        LayOutPicture();
    }
    if (drawnFrame.id == 0 || drawingIntoFrame) return;
    BeginTextureMode(drawnFrame);
    drawingIntoFrame = true;
}

void EndPresentation()
{
    StopDrawingIntoFrame();
    if (drawnFrame.id != 0) UnloadRenderTexture(drawnFrame);
    drawnFrame = RenderTexture2D{};
}

static ShownFrame Shown()
{
    return ShownFrame{ frameWidth, frameHeight, windowWidth, windowHeight, picture, PixelsPerUnit() };
}

Vector2 GamePixelAt(Vector2 windowPoint)
{
    return GamePixelAt(windowPoint, Shown());
}

Vector2 WindowPointAt(Vector2 gamePixel)
{
    return WindowPointAt(gamePixel, Shown());
}

// NOTE: raylib 6.0's ToggleFullscreen asks the monitor for a mode of the frame's size (the screen
// changes its mode), and its ToggleBorderlessWindowed keeps a size and place of its own, apart
// from the presentation's. GLFW is asked for the monitor's current mode instead, which it leaves
// as it is (borderless, monitor-sized), and the frame shows in that window as in any other size.
static bool TogglesFullscreen(int key, int mods)
{
    bool enter = key == GLFW_KEY_ENTER || key == GLFW_KEY_KP_ENTER;
    return key == GLFW_KEY_F11 || (enter && (mods & GLFW_MOD_ALT) != 0);
}

static void KeyPressed(GLFWwindow *pressed, int key, int scancode, int action, int mods)
{
    if (action == GLFW_PRESS && TogglesFullscreen(key, mods)) fullscreenAsked = true;
    raylibKeyPressed(pressed, key, scancode, action, mods);
}

// The window's place, size and frame (title bar, borders) before fullscreen, in window units.
static WindowBox windowed{};
static int windowedLeft = 0, windowedTop = 0, windowedRight = 0, windowedBottom = 0;

static void EnterFullscreen()
{
    // On Wayland, where no window knows its place, the compositor's first output.
    GLFWmonitor *monitor = unitsArePoints ? glfwGetPrimaryMonitor() : MonitorUnderWindow();
    const GLFWvidmode *mode = monitor != nullptr ? glfwGetVideoMode(monitor) : nullptr;
    if (mode == nullptr)
    {
        TraceLog(LOG_WARNING, "DISPLAY: No monitor to show the game fullscreen on; it stays in its window");
        return;
    }
    float pixelsPerUnit = PixelsPerUnit();
    windowed.width = (int)std::lround(windowWidth / pixelsPerUnit);
    windowed.height = (int)std::lround(windowHeight / pixelsPerUnit);
    if (!unitsArePoints) glfwGetWindowPos(window, &windowed.x, &windowed.y);
    glfwGetWindowFrameSize(window, &windowedLeft, &windowedTop, &windowedRight, &windowedBottom);
    sizeLeftFor = WindowBox{};
    fullscreen = true;
    glfwSetWindowMonitor(window, monitor, 0, 0, mode->width, mode->height, mode->refreshRate);
    // Its size event says what the system made of it; until then the window is drawn as it was.
}

// Back to the window of the frame's size, at its content scale, where it was before (moved just
// enough to stay in the work area), as if fullscreen had never been.
static void LeaveFullscreen()
{
    FitInputs in = FitInputsNow();
    in.window = windowed;
    in.left = windowedLeft;
    in.top = windowedTop;
    in.right = windowedRight;
    in.bottom = windowedBottom;
    in.firstPlace = false;
    WindowBox place = FitWindow(in);
    fullscreen = false;
    glfwSetWindowMonitor(window, nullptr, place.x, place.y, place.width, place.height, GLFW_DONT_CARE);
    float pixelsPerUnit = PixelsPerUnit();
    windowWidth = (int)std::lround(place.width * pixelsPerUnit);
    windowHeight = (int)std::lround(place.height * pixelsPerUnit);
    if (unitsArePoints) sizeLeftFor = place;
}

// NOTE: sway gives a window that leaves fullscreen the size it had before it went fullscreen,
// whatever size GLFW asks for with it; the scene's size is asked for again once that has come.
// Called between frames; the first size the window is given after leaving settles it.
static void KeepSizeLeftFullscreenFor()
{
    if (sizeLeftFor.width == 0 || !layoutChanged) return;
    float pixelsPerUnit = PixelsPerUnit();
    int width = (int)std::lround(sizeLeftFor.width * pixelsPerUnit);
    int height = (int)std::lround(sizeLeftFor.height * pixelsPerUnit);
    if (!fullscreen && (width != windowWidth || height != windowHeight))
    {
        glfwSetWindowSize(window, sizeLeftFor.width, sizeLeftFor.height);
        windowWidth = width;
        windowHeight = height;
    }
    sizeLeftFor = WindowBox{};
}

static void SwitchFullscreen()
{
    if (fullscreen)
        LeaveFullscreen();
    else
        EnterFullscreen();
}

// The pointer is mapped to whole game pixels as it arrives (PointerMoved).
void KeepPointerOnWholePixels() {}
