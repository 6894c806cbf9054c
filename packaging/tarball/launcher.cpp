// Zephlit/zephlit in the Linux tarball: starts the game, bin/zephlit, from the unpacked folder
// whatever the working directory, so that it finds Assets/ and saves its captures there. A
// program rather than a shell script, because file managers start programs on a double-click
// but open scripts in an editor.

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

static const char *const gameInFolder = "bin/zephlit";

int main(int, char **argv)
{
    char self[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
    {
        std::fprintf(stderr, "zephlit: cannot find the folder it was unpacked into: %s\n",
                     std::strerror(errno));
        return 1;
    }
    std::string folder(self, length);
    folder.erase(folder.rfind('/'));
    if (chdir(folder.c_str()) != 0)
    {
        std::fprintf(stderr, "zephlit: cannot change to %s: %s\n", folder.c_str(), std::strerror(errno));
        return 1;
    }
    argv[0] = const_cast<char *>(gameInFolder);
    execv(gameInFolder, argv);
    std::fprintf(stderr, "zephlit: cannot start %s/%s: %s\n", folder.c_str(), gameInFolder,
                 std::strerror(errno));
    return 1;
}
