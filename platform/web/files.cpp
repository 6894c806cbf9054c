// Files in the browser: emscripten's in-memory file system, the page's alone and always
// writable; the files stay there for the page's lifetime.

#include "platform/files.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

std::string CaptureFolder()
{
    // The file system's working directory: numbering carries on from the last capture.
    return ".";
}

std::string PicturesCaptureFolder()
{
    return std::string();
}

int CreateNewFile(const std::string &path)
{
    return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
}

bool FileExistsAt(const std::string &path)
{
    return access(path.c_str(), F_OK) == 0;
}

void RemoveFile(const std::string &path)
{
    unlink(path.c_str());
}

// One game on one thread owns the file system: nothing can take the name between the look and
// the rename.
int RenameWithoutReplacing(const std::string &from, const std::string &to)
{
    if (FileExistsAt(to)) return EEXIST;
    return rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}
