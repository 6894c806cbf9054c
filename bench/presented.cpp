// bench_presented COMMAND...: runs a benchmarked program (COMMAND, which writes its frame records
// to ZEPHLIT_BENCH_OUT, frames.h) while noting when each of its frames reaches the X server, from
// the damage the server reports on the root window, as a player's screen would show them. Once
// the program has ended, the intervals between the frames shown in each phase go into the same
// records as "shown PHASE INTERVAL": each shown frame belongs to the phase of the first frame the
// program ended after it (the program's own records give those ends: its first frame's time and
// the intervals after it). Where no X server answers (Wayland) it only runs the program. Exits as
// the program did.

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
const int pollMs = 20;
// Damage reported this soon after the last is the same frame reaching the server in parts.
const double sameFrameMs = 4.0;

// The wall clock, which the program's first-frame record is written in.
double WallClockMs()
{
    timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

void AppendShown(const std::vector<double> &shownAt)
{
    const char *named = std::getenv("ZEPHLIT_BENCH_OUT");
    if (named == nullptr) return;
    std::string path = named;
    if (path.rfind("Z:", 0) == 0) path = path.substr(2); // a program under wine was given its drive
    double firstFrame = -1;
    std::vector<std::pair<int, double>> ends; // phase, when the frame ended
    {
        std::ifstream in(path);
        std::string line;
        while (std::getline(in, line))
        {
            std::istringstream words(line);
            std::string kind;
            words >> kind;
            int phase = 0;
            double interval = 0;
            if (kind == "first-frame")
                words >> firstFrame;
            else if (kind == "frame" && (words >> phase >> interval) && firstFrame >= 0)
                ends.push_back({ phase, (ends.empty() ? firstFrame : ends.back().second) + interval });
        }
    }
    if (ends.empty()) return;
    std::ofstream out(path, std::ios::app);
    size_t frame = 0;
    int lastPhase = -1;
    double last = 0;
    for (double at : shownAt)
    {
        if (at < firstFrame) continue;
        while (frame < ends.size() && ends[frame].second < at)
            frame++;
        if (frame == ends.size()) break;
        int phase = ends[frame].first;
        if (phase == lastPhase) out << "shown " << phase << " " << at - last << "\n";
        lastPhase = phase;
        last = at;
    }
}
} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: bench_presented COMMAND...\n");
        return 2;
    }
    Display *display = XOpenDisplay(nullptr);
    int damageEvent = 0, damageError = 0;
    Damage damage = 0;
    if (display != nullptr && XDamageQueryExtension(display, &damageEvent, &damageError))
    {
        damage = XDamageCreate(display, DefaultRootWindow(display), XDamageReportNonEmpty);
        XSync(display, False);
    }
    pid_t child = fork();
    if (child == 0)
    {
        if (display != nullptr) close(ConnectionNumber(display));
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    std::vector<double> shownAt;
    int status = 0;
    for (;;)
    {
        if (waitpid(child, &status, WNOHANG) == child) break;
        if (damage == 0)
        {
            waitpid(child, &status, 0);
            break;
        }
        pollfd connection{ ConnectionNumber(display), POLLIN, 0 };
        poll(&connection, 1, pollMs);
        while (XPending(display) > 0)
        {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != damageEvent + XDamageNotify) continue;
            double now = WallClockMs();
            if (shownAt.empty() || now - shownAt.back() > sameFrameMs) shownAt.push_back(now);
            XDamageSubtract(display, damage, None, None);
        }
    }
    if (damage != 0) AppendShown(shownAt);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
