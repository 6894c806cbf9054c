// Windows' files (what it shares with Linux is in platform/desktop/). Captures go to the working directory:
// the game is not installed but played from the folder the player unpacked, and zephlit.exe runs in its own
// folder (started from Explorer, or by itself when started elsewhere, since it reads Assets/ from there).
// Where the player cannot write to that folder (Program Files, a read-only share), captures go to their
// Pictures folder.

#include "platform/files.h"

#include <cerrno>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

// <windows.h> through GLFW's native header, as the window's own code takes it.
#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_WIN32
#include <GLFW/glfw3native.h>
// The known folders' ids defined here rather than taken from a library.
#include <initguid.h>
#include <knownfolders.h>
#include <shlobj.h>

std::string CaptureFolder()
{
    return ".";
}

static std::wstring Wide(const std::string &utf8)
{
    int length = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
    if (length <= 0) return std::wstring();
    std::wstring wide(length, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, &wide[0], length);
    wide.resize(length - 1);
    return wide;
}

static std::string Utf8(const wchar_t *wide)
{
    int length = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 0) return std::string();
    std::string utf8(length, '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, &utf8[0], length, nullptr, nullptr);
    utf8.resize(length - 1);
    return utf8;
}

// The player's Pictures known folder, wherever they moved it (OneDrive, another drive).
std::string PicturesCaptureFolder()
{
    wchar_t *pictures = nullptr;
    if (SHGetKnownFolderPath(FOLDERID_Pictures, KF_FLAG_CREATE, nullptr, &pictures) != S_OK)
    {
        CoTaskMemFree(pictures);
        return std::string();
    }
    std::wstring folder = std::wstring(pictures) + L"\\Zephlit";
    CoTaskMemFree(pictures);
    // A failure shows when the capture is written.
    CreateDirectoryW(folder.c_str(), nullptr);
    return Utf8(folder.c_str());
}

int CreateNewFile(const std::string &path)
{
    return _wopen(Wide(path).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
}

bool FileExistsAt(const std::string &path)
{
    return GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

void RemoveFile(const std::string &path)
{
    _wunlink(Wide(path).c_str());
}

// MoveFileEx without MOVEFILE_REPLACE_EXISTING refuses a name that is taken.
int RenameWithoutReplacing(const std::string &from, const std::string &to)
{
    if (MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), 0)) return 0;
    switch (GetLastError())
    {
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS: return EEXIST;
    case ERROR_ACCESS_DENIED: return EACCES;
    // A virus scanner or a sync client looking at the file just closed.
    case ERROR_SHARING_VIOLATION: return EBUSY;
    case ERROR_DISK_FULL: return ENOSPC;
    default: return EIO;
    }
}

// A capture's file on disk is all the player needs.
void CaptureSaved(const std::string &) {}
