#pragma once

// Frame-exact test harness. The game's own loop runs in this process against the real raylib
// in a real X window; the link wraps EndDrawing so that every presented frame is handed to the
// test twice: once drawn but not yet presented (to read its pixels), and once polled (to inject
// the input that the next frame's Update will see).

#include "config.h"

#include <raylib.h>

#include <functional>
#include <string>
#include <vector>

extern "C" void __wrap_EndDrawing(void);

struct Rgb
{
    int r, g, b;
    bool operator==(const Rgb &o) const { return r == o.r && g == o.g && b == o.b; }
};
Rgb RgbOf(Color c);
std::ostream &operator<<(std::ostream &os, const Rgb &c);

struct Box
{
    int left, top, right, bottom; // inclusive pixel bounds; right < left when empty
    bool Empty() const { return right < left; }
};

// The pixels of one box of a frame, read back together.
struct BoxPixels
{
    Box box;
    std::vector<unsigned char> bgra; // the window's own order, which reads back fastest; bottom row first
    Rgb At(int x, int y) const;      // window pixels; outside the box reads rgb(-1, -1, -1)
};

class Frame
{
public:
    int number;     // 1-based over the whole run
    Scene scene;    // the scene that drew this frame
    int sceneFrame; // 1-based within the current visit of that scene

    bool Is(Scene s, int n) const { return scene == s && sceneFrame == n; }

    // This frame as drawn, before it is presented. Coordinates are window pixels.
    Rgb Pixel(int x, int y);
    Box Find(Rgb colour, Box within); // bounding box of the pixels of one colour
    // One read-back of a box straight from the framebuffer, for long runs that look at a few
    // pixels of every frame: reading the whole frame, as Pixel does, costs as much as drawing it.
    BoxPixels ReadBox(Box within);
    int Width();
    int Height();
    void SavePng(const std::string &path);

    // Input injected after this frame's poll: the next frame's Update sees it. A tap holds the
    // key or button down across one poll and releases it after the next frame.
    void KeyDown(int key);
    void KeyUp(int key);
    void TapKey(int key);
    void MouseTo(int x, int y);
    void MouseDown();
    void MouseUp();
    void Click(int x, int y);

    // Real X events through the server (XTEST and a window-manager close message); the game
    // receives them at the next poll, as a player's input.
    void RealKeyDown(int key);
    void RealKeyUp(int key);
    void RealPointerTo(int x, int y); // window pixels, which the game maps to its own
    void RealLeftButton(bool down);
    void RequestClose();
    void SetIconic(bool iconic);

    // Ends the run after this frame, the way a scene does.
    void Quit();

    // The window as the X server sees it.
    std::string WindowTitle();
    void WindowSize(int *width, int *height);
    void WindowPosition(int *x, int *y);
    void ResizeWindow(int width, int height); // as a player dragging its edge would
    // Fills the window's drawing with one colour once this frame is read: whatever the next
    // frame leaves undrawn shows in it.
    void Flood(Color colour);

private:
    friend void ::__wrap_EndDrawing(void);
    unsigned char *pixels = nullptr;
    int pixelsWidth = 0, pixelsHeight = 0;
    void Capture();
};

// What the run did besides drawing frames, in order: "LoadTexture id=3", "UnloadTexture id=3",
// "CloseWindow".
struct RunLog
{
    int exitCode = -1;
    int frames = 0;
    std::string output; // what the run wrote to standard output: the library's log
    std::vector<std::string> events;
    int Count(const std::string &prefix) const;
    int IndexOf(const std::string &prefix) const; // first event starting with prefix, or -1
};

using FrameHook = std::function<void(Frame &)>;

// Runs the game's main() once, calling the hook for each frame. Each process runs the game once:
// the scenes keep their state in module variables. A run that reaches maxFrames fails the test
// and is ended.
RunLog RunGame(FrameHook hook, int maxFrames = 3000);

// Runs the game with its working directory in a fresh temporary folder whose Assets/ holds what
// `prepare` puts there (called with the folder's path). `inspect` sees the folder after the run,
// before it is removed.
RunLog RunGameIn(const std::function<void(const std::string &assets)> &prepare, FrameHook hook,
                 int maxFrames = 3000,
                 const std::function<void(const std::string &folder)> &inspect = nullptr);

// Live picture textures: loaded through the game and not yet released.
int LoadedTextures();

// The test process's resident memory.
long ResidentKiB();

// Scene numbers read well in failure messages.
std::ostream &operator<<(std::ostream &os, Scene s);
