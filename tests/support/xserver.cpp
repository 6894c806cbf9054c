/*
 * Inspects one window and feeds it input over an X connection of its own. Attach has to come
 * first: it sets the connection and window that the other calls use without checking, and a later
 * Attach moves them to another window on the same connection. Keys, pointer and button go through
 * the XTest extension, so the server treats them as input from devices and keys go to whichever
 * window has the focus. Calls that change something here mostly end in XSync, which returns once
 * the server has handled the request.
 */
#include "xserver.h"

#include "wmclose.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdlib>
#include <stdexcept>

namespace
{
Display *display = nullptr;
Window window = 0;

// raylib key codes of the keys the tests press.
const int raylibEscape = 256;
const int raylibUp = 265;
const int raylibF9 = 298;
const int raylibF12 = 301;
const int raylibLeftControl = 341;
const int raylibSpace = 32;
const int raylibEnter = 257;
const int raylibTab = 258;
const int raylibDown = 264;
const int raylibF11 = 300;
const int raylibKeypadEnter = 335;
const int raylibLeftShift = 340;
const int raylibLeftAlt = 342;

// Throws for a key not listed, so a test cannot press nothing unnoticed.
KeySym KeySymOf(int raylibKey)
{
    switch (raylibKey)
    {
    case raylibEscape: return XK_Escape;
    case raylibUp: return XK_Up;
    case raylibF9: return XK_F9;
    case raylibF12: return XK_F12;
    case raylibLeftControl: return XK_Control_L;
    case raylibSpace: return XK_space;
    case raylibEnter: return XK_Return;
    case raylibTab: return XK_Tab;
    case raylibDown: return XK_Down;
    case raylibF11: return XK_F11;
    case raylibKeypadEnter: return XK_KP_Enter;
    case raylibLeftShift: return XK_Shift_L;
    case raylibLeftAlt: return XK_Alt_L;
    default: break;
    }
    // raylib names letter keys by their capitals, while the unshifted key has the small letter's
    // keysym: 'C' becomes XK_a + 2, XK_c.
    if (raylibKey >= 'A' && raylibKey <= 'Z') return XK_a + (raylibKey - 'A');
    throw std::invalid_argument("no X key for raylib key " + std::to_string(raylibKey));
}
} // namespace

namespace xserver
{
void Attach(unsigned long xid)
{
    if (display == nullptr) display = XOpenDisplay(nullptr);
    if (display == nullptr) throw std::runtime_error("cannot open the X display");
    window = xid;
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);
}

bool Attached()
{
    return display != nullptr && window != 0;
}

std::string Title()
{
    char *name = nullptr;
    std::string title;
    if (XFetchName(display, window, &name) && name != nullptr) title = name;
    if (name != nullptr) XFree(name);
    return title;
}

void Size(int *width, int *height)
{
    XWindowAttributes attributes;
    XGetWindowAttributes(display, window, &attributes);
    *width = attributes.width;
    *height = attributes.height;
}

// The window's own point (0, 0) expressed in root coordinates, so a frame drawn by a window
// manager is not counted.
void Position(int *x, int *y)
{
    Window child;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, x, y, &child);
}

void Resize(int width, int height)
{
    XResizeWindow(display, window, width, height);
    XSync(display, False);
}

void Key(int raylibKey, bool down, unsigned long delayMs)
{
    KeyCode code = XKeysymToKeycode(display, KeySymOf(raylibKey));
    XTestFakeKeyEvent(display, code, down ? True : False, delayMs);
    XSync(display, False);
}

// XTest moves the pointer in root coordinates: with the window at (100, 50), the point (10, 20)
// becomes (110, 70). The -1 means the screen the pointer is on.
void PointerTo(int x, int y)
{
    int rootX = 0, rootY = 0;
    Window child;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(display, -1, rootX, rootY, CurrentTime);
    XSync(display, False);
}

void LeftButton(bool down)
{
    XTestFakeButtonEvent(display, 1, down ? True : False, CurrentTime);
    XSync(display, False);
}

void RequestClose()
{
    SendCloseRequest(display, window);
}
} // namespace xserver

namespace xserver
{
void SetIconic(bool iconic)
{
    Atom wmState = XInternAtom(display, "WM_STATE", False);
    // Xlib takes 32-bit property items as an array of long, even where long has 64 bits. The
    // second item is the icon window, here none.
    long state[2] = { iconic ? IconicState : NormalState, None };
    XChangeProperty(display, window, wmState, wmState, 32, PropModeReplace, (unsigned char *)state, 2);
    XSync(display, False);
}
} // namespace xserver
