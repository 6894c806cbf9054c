// xwin: looks at the game's window from outside, through the X server only.
//
//   xwin find TITLE [SECONDS]   waits for a top-level window titled TITLE; prints its id
//   xwin frames TITLE [SECONDS] prints "watching", then, once a window titled TITLE has given
//                               up that title, "FRAMES SECONDS": the frames it presented meanwhile
//                               and the time from the first to the last (frames.cpp)
//   xwin after ID FRAMES [SECONDS]  returns once the window has presented FRAMES more frames
//   xwin title ID               prints the window's title
//   xwin geometry ID            prints "X Y WIDTH HEIGHT" of its drawable area on the screen
//   xwin pixel ID X Y           prints "R G B" of one pixel of the window
//   xwin box ID R G B [L T R B] prints "LEFT TOP RIGHT BOTTOM" of the pixels of one colour, or "none"
//   xwin shot ID FILE.png       saves the window's contents as a PNG
//   xwin close ID               sends what a window manager sends for the close button
//   xwin panel HEIGHT           a desktop panel HEIGHT pixels tall along the screen's bottom,
//                               which the window manager leaves out of the work area; stays
//                               until killed
//
// Exit status 0 on success, 1 when the window is not there, 2 on a usage error.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "wmclose.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

// Writes the PNG through raylib, which the project links anyway; declared here because raylib.h
// and Xlib.h cannot share a translation unit.
bool WritePng(const char *path, const unsigned char *rgba, int width, int height);
int CountFrames(Display *display, const std::string &title, double seconds);
int AwaitFrames(Display *display, Window window, long frames, double seconds);

namespace
{
Display *display = nullptr;

int Usage()
{
    std::fprintf(stderr, "usage: xwin find TITLE [SECONDS] | frames TITLE [SECONDS] | after ID FRAMES "
                         "[SECONDS] | title ID | geometry ID | pixel ID X Y | box ID R G B [L T R B] | "
                         "shot ID FILE | close ID | panel HEIGHT\n");
    return 2;
}

std::string TitleOf(Window w)
{
    char *name = nullptr;
    std::string title;
    if (XFetchName(display, w, &name) && name != nullptr) title = name;
    if (name != nullptr) XFree(name);
    return title;
}

Window FindTitled(Window under, const std::string &title)
{
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, under, &root, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && found == 0; i++)
    {
        XWindowAttributes a;
        if (XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable &&
            TitleOf(children[i]) == title)
            found = children[i];
        if (found == 0) found = FindTitled(children[i], title);
    }
    if (children != nullptr) XFree(children);
    return found;
}

// Windows come and go while the tree is walked (wine makes and drops helper windows as it
// starts): a request about one that is gone fails, and the caller treats it as not there,
// instead of Xlib's default handler ending the program.
int IgnoreError(Display *, XErrorEvent *)
{
    return 0;
}

bool Attributes(Window w, XWindowAttributes *a)
{
    return XGetWindowAttributes(display, w, a) != 0;
}

// The window's pixels as RGBA, top row first.
std::vector<unsigned char> Contents(Window w, int *width, int *height)
{
    XWindowAttributes a;
    if (!Attributes(w, &a)) return {};
    XImage *image = XGetImage(display, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (image == nullptr) return {};
    std::vector<unsigned char> rgba((size_t)a.width * a.height * 4);
    for (int y = 0; y < a.height; y++)
        for (int x = 0; x < a.width; x++)
        {
            unsigned long p = XGetPixel(image, x, y);
            unsigned char *out = &rgba[((size_t)y * a.width + x) * 4];
            out[0] = (unsigned char)((p & image->red_mask) >> 16);
            out[1] = (unsigned char)((p & image->green_mask) >> 8);
            out[2] = (unsigned char)(p & image->blue_mask);
            out[3] = 255;
        }
    XDestroyImage(image);
    *width = a.width;
    *height = a.height;
    return rgba;
}

// A dock window across the bottom of the screen that reserves its height (_NET_WM_STRUT_PARTIAL),
// as a desktop's panel does; the window manager takes it out of _NET_WORKAREA.
int Panel(int height)
{
    int screenWidth = DisplayWidth(display, DefaultScreen(display));
    int screenHeight = DisplayHeight(display, DefaultScreen(display));
    Window panel = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, screenHeight - height,
                                       screenWidth, height, 0, 0, 0x303030);
    Atom type = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
    Atom dock = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DOCK", False);
    XChangeProperty(display, panel, type, XA_ATOM, 32, PropModeReplace, (unsigned char *)&dock, 1);
    // Placed where it asks, not where the window manager would put a new window.
    XSizeHints hints = {};
    hints.flags = USPosition | PPosition;
    hints.x = 0;
    hints.y = screenHeight - height;
    XSetWMNormalHints(display, panel, &hints);
    // left, right, top, bottom, then the start and end of each edge's span
    long strut[12] = { 0, 0, 0, height, 0, 0, 0, 0, 0, 0, 0, screenWidth - 1 };
    XChangeProperty(display, panel, XInternAtom(display, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32,
                    PropModeReplace, (unsigned char *)strut, 12);
    XChangeProperty(display, panel, XInternAtom(display, "_NET_WM_STRUT", False), XA_CARDINAL, 32,
                    PropModeReplace, (unsigned char *)strut, 4);
    XMapWindow(display, panel);
    XFlush(display);
    for (;;)
    {
        XEvent event;
        XNextEvent(display, &event);
    }
}
} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) return Usage();
    display = XOpenDisplay(nullptr);
    if (display == nullptr)
    {
        std::fprintf(stderr, "xwin: cannot open the display\n");
        return 1;
    }
    XSetErrorHandler(IgnoreError);
    std::string command = argv[1];
    if (command == "panel") return Panel(std::atoi(argv[2]));
    if (command == "frames") return CountFrames(display, argv[2], argc > 3 ? std::atof(argv[3]) : 10.0);
    if (command == "find")
    {
        double seconds = argc > 3 ? std::atof(argv[3]) : 10.0;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        do
        {
            Window w = FindTitled(DefaultRootWindow(display), argv[2]);
            if (w != 0)
            {
                std::printf("%lu\n", w);
                return 0;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        } while (std::chrono::steady_clock::now() < deadline);
        return 1;
    }

    Window w = std::strtoul(argv[2], nullptr, 0);
    XWindowAttributes a;
    if (!Attributes(w, &a)) return 1;
    if (command == "after" && argc >= 4)
    {
        int status = AwaitFrames(display, w, std::atol(argv[3]), argc > 4 ? std::atof(argv[4]) : 10.0);
        XCloseDisplay(display);
        return status;
    }
    if (command == "title")
    {
        std::printf("%s\n", TitleOf(w).c_str());
    }
    else if (command == "geometry")
    {
        int x = 0, y = 0;
        Window child;
        XTranslateCoordinates(display, w, DefaultRootWindow(display), 0, 0, &x, &y, &child);
        std::printf("%d %d %d %d\n", x, y, a.width, a.height);
    }
    else if (command == "pixel" && argc == 5)
    {
        int x = std::atoi(argv[3]), y = std::atoi(argv[4]);
        if (x < 0 || y < 0 || x >= a.width || y >= a.height) return 1;
        XImage *image = XGetImage(display, w, x, y, 1, 1, AllPlanes, ZPixmap);
        if (image == nullptr) return 1;
        unsigned long p = XGetPixel(image, 0, 0);
        std::printf("%lu %lu %lu\n", (p & image->red_mask) >> 16, (p & image->green_mask) >> 8,
                    p & image->blue_mask);
        XDestroyImage(image);
    }
    else if (command == "box" && (argc == 6 || argc == 10))
    {
        int width = 0, height = 0;
        std::vector<unsigned char> rgba = Contents(w, &width, &height);
        if (rgba.empty()) return 1;
        int r = std::atoi(argv[3]), g = std::atoi(argv[4]), b = std::atoi(argv[5]);
        int left = 0, top = 0, right = width - 1, bottom = height - 1;
        if (argc == 10)
        {
            left = std::atoi(argv[6]);
            top = std::atoi(argv[7]);
            right = std::min(std::atoi(argv[8]), width - 1);
            bottom = std::min(std::atoi(argv[9]), height - 1);
        }
        int foundLeft = width, foundTop = height, foundRight = -1, foundBottom = -1;
        for (int y = std::max(top, 0); y <= bottom; y++)
            for (int x = std::max(left, 0); x <= right; x++)
            {
                const unsigned char *p = &rgba[((size_t)y * width + x) * 4];
                if (p[0] != r || p[1] != g || p[2] != b) continue;
                foundLeft = std::min(foundLeft, x);
                foundTop = std::min(foundTop, y);
                foundRight = std::max(foundRight, x);
                foundBottom = std::max(foundBottom, y);
            }
        if (foundRight < 0)
            std::printf("none\n");
        else
            std::printf("%d %d %d %d\n", foundLeft, foundTop, foundRight, foundBottom);
    }
    else if (command == "shot" && argc == 4)
    {
        int width = 0, height = 0;
        std::vector<unsigned char> rgba = Contents(w, &width, &height);
        if (rgba.empty() || !WritePng(argv[3], rgba.data(), width, height)) return 1;
    }
    else if (command == "close")
    {
        SendCloseRequest(display, w);
    }
    else
    {
        return Usage();
    }
    XCloseDisplay(display);
    return 0;
}
