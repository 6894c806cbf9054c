// The tests' own X server (ownx.h) ends with its test, however the test ends: a test killed by a
// signal shows as that test's failure at once, with nothing of it left running and nothing
// holding its output open.

#include "files.h"
#include "ownx.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
// How long the server may take to go once its test has: generous, for a busy machine.
const int endMilliseconds = 20000;

// A process's state and parent from /proc/PID/stat; false once it is gone.
bool Stat(pid_t pid, char *state, pid_t *parent)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    // The name, in brackets, may hold spaces: the fields after it are read from its end.
    size_t end = line.rfind(')');
    return end != std::string::npos && std::sscanf(line.c_str() + end + 1, " %c %d", state, parent) == 2;
}

// A process still running (a zombie has ended).
bool Running(pid_t pid)
{
    char state = 0;
    pid_t parent = 0;
    return Stat(pid, &state, &parent) && state != 'Z';
}

// The processes `parent` has started.
std::vector<pid_t> ChildrenOf(pid_t parent)
{
    std::vector<pid_t> children;
    if (DIR *proc = opendir("/proc"))
    {
        while (dirent *entry = readdir(proc))
        {
            pid_t pid = std::atoi(entry->d_name);
            char state = 0;
            pid_t of = 0;
            if (pid > 0 && Stat(pid, &state, &of) && of == parent) children.push_back(pid);
        }
        closedir(proc);
    }
    return children;
}

// The descriptors of `pid` that are the pipe `fd` is an end of.
int HeldEndsOf(pid_t pid, int fd)
{
    struct stat pipeStat = {};
    if (fstat(fd, &pipeStat) != 0) return -1;
    const std::string pipe = "pipe:[" + std::to_string(pipeStat.st_ino) + "]";
    const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
    int held = 0;
    if (DIR *fds = opendir(folder.c_str()))
    {
        while (dirent *entry = readdir(fds))
        {
            char target[256];
            ssize_t length = readlink((folder + "/" + entry->d_name).c_str(), target, sizeof target - 1);
            if (length > 0 && std::string(target, length) == pipe) held++;
        }
        closedir(fds);
    }
    return held;
}
} // namespace

TEST(OwnXServer, EndsWithItsTestKilledBySignalAndHoldsNoneOfItsOutput)
{
    int output[2];
    ASSERT_EQ(pipe(output), 0);
    pid_t test = fork();
    ASSERT_GE(test, 0);
    if (test == 0)
    {
        // A test whose output is the pipe, as CTest's is; it starts its server and is killed.
        dup2(output[1], STDOUT_FILENO);
        dup2(output[1], STDERR_FILENO);
        close(output[0]);
        close(output[1]);
        StartOwnXServer();
        std::printf("%s\n", std::getenv("DISPLAY"));
        std::fflush(stdout);
        pause();
        _exit(0);
    }
    close(output[1]);
    std::string display = ReadLine(output[0]);
    ASSERT_FALSE(display.empty()) << "the test's server did not start";
    std::vector<pid_t> helpers = ChildrenOf(test);
    ASSERT_EQ(helpers.size(), 1u) << "the test's one helper, its X server";
    pid_t server = helpers[0];
    // Whatever ends the server, it never writes into the test's output: it holds none of it.
    EXPECT_EQ(HeldEndsOf(server, output[0]), 0) << "the X server holds the test's output";

    kill(test, SIGHUP);
    int status = 0;
    waitpid(test, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    pollfd ended{ output[0], POLLIN, 0 };
    bool outputClosed = false;
    char c;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(endMilliseconds);
    while (!outputClosed && std::chrono::steady_clock::now() < deadline)
        outputClosed = poll(&ended, 1, 100) == 1 && read(output[0], &c, 1) == 0;
    close(output[0]);
    while (Running(server) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    bool serverRunning = Running(server);
    if (serverRunning) kill(server, SIGTERM);
    EXPECT_TRUE(outputClosed) << "the test's output was still held open " << endMilliseconds
                              << " ms after it was killed";
    EXPECT_FALSE(serverRunning) << "its X server (" << display << ", pid " << server << ") still ran "
                                << endMilliseconds << " ms after the test was killed";
}
