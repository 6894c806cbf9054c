#include "ownx.h"

#include "files.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// Large enough for the play window, which grows right and down from the centred 800x450 window.
const char *const screenGeometry = "1920x1440x24";
pid_t server = 0;

void StopServer()
{
    if (server <= 0) return;
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    server = 0;
}
} // namespace

void StartOwnXServer()
{
    if (server > 0) return;
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    pid_t test = getpid();
    server = fork();
    if (server < 0) throw std::runtime_error("fork failed");
    if (server == 0)
    {
        // The server ends with the test however the test ends (atexit runs only on a normal
        // exit), and holds none of its output open meanwhile: a test killed by a signal shows as
        // that test's failure at once, rather than CTest waiting on an orphan for its output.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != test) _exit(127);
        close(fds[0]);
        std::string fd = std::to_string(fds[1]);
        freopen("/dev/null", "w", stdout);
        freopen("/dev/null", "w", stderr);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screenGeometry, "-nolisten", "tcp",
               (char *)nullptr);
        _exit(127);
    }
    close(fds[1]);
    std::string number = ReadLine(fds[0]);
    close(fds[0]);
    if (number.empty())
    {
        StopServer();
        throw std::runtime_error("Xvfb did not start");
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
    unsetenv("WAYLAND_DISPLAY"); // on a Wayland desktop the game would open its window there, not here
    atexit(StopServer);
}

void StopOwnXServer()
{
    StopServer();
}
