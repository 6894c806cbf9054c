#include "capture/capture_files.h"

#include "platform/platform.h"

#include <raylib.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

// Numbers tried for a capture's file name before giving up on the folder.
static const int maxCaptureNumber = 100000;

std::string PartFile(const std::string &path)
{
    return path + ".part";
}

// A folder the player may not write to: unpacked where only an administrator may (/opt,
// Program Files), a read-only share or medium.
static bool NotWritable(int error)
{
    return error == EACCES || error == EPERM || error == EROFS;
}

// Claims the first free number from `first` on in `folder` and returns the new file's
// descriptor, `path` set to its name; or -1 with errno set, EEXIST when every number is taken.
// A screenshot's claim is its part file, and a number whose name is taken by a whole picture
// (or whose part file another screenshot holds) is passed over.
static int Claim(const std::string &folder, const char *name, const char *extension, bool part, int first,
                 std::string *path)
{
    for (int number = first; number < maxCaptureNumber; number++)
    {
        char file[64];
        std::snprintf(file, sizeof file, "%s%03i.%s", name, number, extension);
        *path = folder == "." ? file : folder + "/" + file;
        int fd = CreateNewFile(part ? PartFile(*path) : *path);
        if (fd < 0)
        {
            if (errno == EEXIST) continue;
            return -1;
        }
        if (!part || !FileExistsAt(*path)) return fd;
        close(fd);
        RemoveFile(PartFile(*path));
    }
    errno = EEXIST;
    return -1;
}

static int Create(const char *name, const char *extension, bool part, std::string *path)
{
    const std::string folder = CaptureFolder();
    int fd = Claim(folder, name, extension, part, 0, path);
    int error = errno;
    if (fd < 0 && NotWritable(error))
    {
        const std::string pictures = PicturesCaptureFolder();
        std::string refused = *path;
        if (!pictures.empty() && pictures != folder)
        {
            fd = Claim(pictures, name, extension, part, 0, path);
            if (fd >= 0)
            {
                TraceLog(LOG_INFO, "SYSTEM: [%s] Capture folder cannot be written (%s): saving in %s instead",
                         refused.c_str(), std::strerror(error), pictures.c_str());
                return fd;
            }
            error = errno;
        }
    }
    if (fd >= 0) return fd;
    TraceLog(LOG_WARNING, "SYSTEM: [%s] Capture could not be saved: %s", path->c_str(),
             error == EEXIST ? "no free file name" : std::strerror(error));
    return -1;
}

int CreateCaptureFile(const char *name, const char *extension, std::string *path)
{
    return Create(name, extension, false, path);
}

int CreateScreenshotFile(std::string *path)
{
    return Create("screenshot", "png", true, path);
}

std::string PublishScreenshot(std::string *path)
{
    const std::string part = PartFile(*path);
    int error = RenameWithoutReplacing(part, *path);
    if (error == EEXIST)
    {
        // Something else wrote a file of this name meanwhile: the picture takes the next number.
        const size_t slash = path->rfind('/');
        const std::string folder = slash == std::string::npos ? "." : path->substr(0, slash);
        // The number read by hand: sscanf would bring the C library's whole number scanner, its
        // floating point included, into the browser's download.
        static const char prefix[] = "screenshot";
        const char *name = path->c_str() + (slash == std::string::npos ? 0 : slash + 1);
        const int number = std::strncmp(name, prefix, sizeof prefix - 1) == 0
                               ? (int)std::strtol(name + sizeof prefix - 1, nullptr, 10)
                               : 0;
        std::string next;
        int fd = Claim(folder, "screenshot", "png", true, number + 1, &next);
        error = fd >= 0 ? 0 : errno;
        if (fd >= 0)
        {
            close(fd);
            error = RenameWithoutReplacing(part, next);
            RemoveFile(PartFile(next));
            if (error == 0) *path = next;
        }
    }
    if (error == 0) return "";
    if (error == EEXIST)
    {
        RemoveFile(part);
        return "no free file name";
    }
    // NOTE: the picture is whole in its part file; a name the file system would not give it is
    // no reason to lose it.
    if (!FileExistsAt(part)) return std::strerror(error);
    return std::string(std::strerror(error)) + "; the picture is kept as " + part;
}
