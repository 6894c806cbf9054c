// xwin frames: counts the frames a game presents in a window while it holds one title, read
// from the X server's own account of drawing into it (the Damage extension): a check judges a
// scene by the frames it showed, which a busy machine stretches in time but not in number.
//
// Each frame the game presents is one drawing into its window (llvmpipe puts the finished image
// into it); the server reports each with one DamageNotify whose `more` is clear. Every window is
// watched from the moment it is made, before its first frame.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>

namespace
{
struct Watched
{
    long frames = 0;    // frames presented since it was made
    Time firstTime = 0; // the server's times of its first and last frame, in milliseconds
    Time lastTime = 0;
    bool titled = false; // has held the title asked for
};

std::string TitleOf(Display *display, Window w)
{
    char *name = nullptr;
    std::string title;
    if (XFetchName(display, w, &name) && name != nullptr) title = name;
    if (name != nullptr) XFree(name);
    return title;
}

// The frames of top-level windows. A window's damage takes in what is drawn into the windows
// inside it, as wine draws GL into a child of the game's window: only top-levels are watched.
class FrameCounter
{
public:
    FrameCounter(Display *display, const std::string &title) : display_(display), title_(title) {}

    void Watch(Window window)
    {
        if (watched_.count(window) != 0) return;
        watched_[window] = {};
        XSelectInput(display_, window, PropertyChangeMask);
        XDamageCreate(display_, window, XDamageReportRawRectangles);
        TitleChanged(window);
    }

    // Every top-level window, those there now and each one made from now on.
    void WatchScreen()
    {
        Window rootWindow = DefaultRootWindow(display_);
        XSelectInput(display_, rootWindow, SubstructureNotifyMask);
        Window root, parent, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display_, rootWindow, &root, &parent, &children, &count))
            for (unsigned int i = 0; i < count; i++)
                Watch(children[i]);
        if (children != nullptr) XFree(children);
    }

    // Handles one event; true once the titled window has given up its title or gone.
    bool Handle(const XEvent &event, int damageEvent)
    {
        if (event.type == damageEvent + XDamageNotify)
        {
            auto *damage = reinterpret_cast<const XDamageNotifyEvent *>(&event);
            auto found = watched_.find(damage->drawable);
            if (found == watched_.end() || damage->more) return false;
            Watched &w = found->second;
            if (w.frames == 0) w.firstTime = damage->timestamp;
            w.lastTime = damage->timestamp;
            w.frames++;
            return false;
        }
        if (event.type == CreateNotify && event.xcreatewindow.parent == DefaultRootWindow(display_))
            Watch(event.xcreatewindow.window);
        if (event.type == PropertyNotify && event.xproperty.atom == XA_WM_NAME)
            return TitleChanged(event.xproperty.window);
        if (event.type == DestroyNotify)
        {
            auto found = watched_.find(event.xdestroywindow.window);
            if (found != watched_.end() && found->second.titled)
            {
                done_ = found->first;
                return true;
            }
        }
        return false;
    }

    long FramesOf(Window window) const
    {
        auto found = watched_.find(window);
        return found == watched_.end() ? 0 : found->second.frames;
    }

    // "FRAMES SECONDS": the frames the titled window presented until it gave up the title, and
    // the time from the first of them to the last.
    void Print() const
    {
        auto found = watched_.find(done_);
        if (found == watched_.end()) return;
        const Watched &w = found->second;
        std::printf("%ld %.3f\n", w.frames, (double)(w.lastTime - w.firstTime) / 1000.0);
    }

private:
    bool TitleChanged(Window window)
    {
        auto found = watched_.find(window);
        if (found == watched_.end() || title_.empty()) return false;
        Watched &w = found->second;
        bool holds = TitleOf(display_, window) == title_;
        if (holds) w.titled = true;
        if (w.titled && !holds)
        {
            done_ = window;
            return true;
        }
        return false;
    }

    Display *display_;
    std::string title_;
    std::map<Window, Watched> watched_;
    Window done_ = 0;
};
} // namespace

namespace
{
// Runs the event loop until HANDLED says it is done (true) or SECONDS have passed (false).
template <typename Handled> bool Loop(Display *display, double seconds, Handled handled)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;)
    {
        while (XPending(display) > 0)
        {
            XEvent event;
            XNextEvent(display, &event);
            if (handled(event)) return true;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd connection = { ConnectionNumber(display), POLLIN, 0 };
        poll(&connection, 1, (int)std::min<long long>(left.count(), 100));
    }
}

bool DamageFound(Display *display, int *damageEvent)
{
    int damageError = 0;
    if (XDamageQueryExtension(display, damageEvent, &damageError)) return true;
    std::fprintf(stderr, "xwin: the X server has no Damage extension\n");
    return false;
}
} // namespace

// Prints "watching" once every window is watched, then, when the window titled TITLE gives up its
// title or goes, "FRAMES SECONDS". Exit status 1 when no such window came and went in SECONDS.
int CountFrames(Display *display, const std::string &title, double seconds)
{
    int damageEvent = 0;
    if (!DamageFound(display, &damageEvent)) return 1;
    FrameCounter counter(display, title);
    counter.WatchScreen();
    XSync(display, False);
    std::printf("watching\n");
    std::fflush(stdout);
    if (!Loop(display, seconds, [&](const XEvent &event) {
            return counter.Handle(event, damageEvent);
        }))
        return 1;
    counter.Print();
    return 0;
}

// Returns once WINDOW has presented FRAMES more frames: what a check of "nothing changes" waits
// for, so that the game has polled the input sent before, however slowly its frames come.
// Exit status 1 when they did not come in SECONDS.
int AwaitFrames(Display *display, Window window, long frames, double seconds)
{
    int damageEvent = 0;
    if (!DamageFound(display, &damageEvent)) return 1;
    FrameCounter counter(display, "");
    counter.Watch(window);
    XSync(display, False);
    return Loop(display, seconds,
                [&](const XEvent &event) {
                    counter.Handle(event, damageEvent);
                    return counter.FramesOf(window) >= frames;
                })
               ? 0
               : 1;
}
