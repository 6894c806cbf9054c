// The Linux desktop's files (what it shares with Windows is in platform/desktop/). Captures go to the
// working directory, except for the installed game: it runs in its data folder,
// <prefix>/share/zephlit (its desktop entry starts it there, and started elsewhere it goes there
// itself), which is no place for a player's files, so its captures go to the player's pictures
// folder instead; so do those of any game whose folder the player cannot write to.

#include "platform/files.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

static const char *const installedDataFolder = "/../share/zephlit"; // from the executable's folder
static const char *const capturesSubfolder = "/Zephlit";

static std::string RealPath(const std::string &path)
{
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}

static bool RunningInInstalledDataFolder()
{
    char exe[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (length <= 0) return false;
    std::string exeFolder(exe, length);
    exeFolder = exeFolder.substr(0, exeFolder.rfind('/'));
    std::string data = RealPath(exeFolder + installedDataFolder);
    return !data.empty() && data == RealPath(".");
}

static std::string HomeFolder()
{
    const char *home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return home;
    const passwd *user = getpwuid(getuid());
    return user != nullptr && user->pw_dir != nullptr ? user->pw_dir : "";
}

// The pictures folder the desktop names (what `xdg-user-dir PICTURES` prints), read from the
// user's user-dirs.dirs rather than by running a program; ~/Pictures when it names none.
static std::string PicturesFolder()
{
    std::string home = HomeFolder();
    const char *config = std::getenv("XDG_CONFIG_HOME");
    std::string dirs =
        (config != nullptr && config[0] == '/' ? std::string(config) : home + "/.config") + "/user-dirs.dirs";
    std::ifstream file(dirs);
    std::string line;
    const std::string key = "XDG_PICTURES_DIR=\"";
    while (std::getline(file, line))
    {
        if (line.compare(0, key.size(), key) != 0 || line.back() != '"') continue;
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        if (value.compare(0, 5, "$HOME") == 0) value = home + value.substr(5);
        // The desktop's way of saying the folder is not set is to name home itself.
        if (!value.empty() && value[0] == '/' && RealPath(value) != RealPath(home)) return value;
    }
    return home + "/Pictures";
}

// Creates `folder` and its parents as needed; a failure shows when the capture is written.
static void MakeFolders(const std::string &folder)
{
    for (size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1))
        mkdir(folder.substr(0, slash).c_str(), 0755);
    mkdir(folder.c_str(), 0755);
}

std::string PicturesCaptureFolder()
{
    std::string folder = PicturesFolder() + capturesSubfolder;
    MakeFolders(folder);
    return folder;
}

std::string CaptureFolder()
{
    return RunningInInstalledDataFolder() ? PicturesCaptureFolder() : ".";
}

int CreateNewFile(const std::string &path)
{
    return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
}

bool FileExistsAt(const std::string &path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

void RemoveFile(const std::string &path)
{
    unlink(path.c_str());
}

int RenameWithoutReplacing(const std::string &from, const std::string &to)
{
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system (NFS, some FUSE ones) or kernel without the flag: a hard link fails on a
    // taken name just the same, and the part file's name goes after it.
    if (link(from.c_str(), to.c_str()) == 0)
    {
        unlink(from.c_str());
        return 0;
    }
    if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK) return errno;
    // Nor hard links (FAT, some shared folders): the part file holds the number, so the name is
    // free unless something else took it meanwhile, which is looked for just before.
    if (FileExistsAt(to)) return EEXIST;
    return rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// A capture's file on disk is all the player needs.
void CaptureSaved(const std::string &) {}
