// The log of a windowed program. Windows gives one no standard output of its own: the caller's
// redirection (cmd's `>`, a pipe) is kept as it is; started from a console, the log is written to
// that console, after the prompt it has already shown again; started from Explorer or a
// shortcut, to %LOCALAPPDATA%\Zephlit\zephlit.log, the last run's, for a bug report.
//
// NOTE: the C runtime's stdout of a windowed program started so is tied to no file, and freopen
// cannot tie it to one (wine's refuses); the log reaches its place through raylib's log callback,
// and the command line's answers through the stream returned.

#include "platform/log_output.h"

#include "platform/windows/log_lines.h"

#include <fcntl.h>
#include <io.h>
#include <string>

#include <windows.h>
// The known folders' ids defined here rather than taken from a library.
#include <initguid.h>
#include <knownfolders.h>
#include <shlobj.h>

static const wchar_t *const logFolderName = L"\\Zephlit";
static const wchar_t *const logFileName = L"\\zephlit.log";
static bool Redirected(DWORD stream)
{
    HANDLE handle = GetStdHandle(stream);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

static std::wstring LogFilePath()
{
    wchar_t *local = nullptr;
    if (SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &local) != S_OK)
    {
        CoTaskMemFree(local);
        return std::wstring();
    }
    std::wstring folder = std::wstring(local) + logFolderName;
    CoTaskMemFree(local);
    // A folder that cannot be made shows as a file that cannot be opened.
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder + logFileName;
}

// The console the game was started from, or failing that the log file, replaced at each start.
static HANDLE OpenPlayersPlace()
{
    // A program that has a console already (wine gives a windowed program its parent's) is
    // refused with ERROR_ACCESS_DENIED: it writes there all the same.
    if (AttachConsole(ATTACH_PARENT_PROCESS) || GetLastError() == ERROR_ACCESS_DENIED)
    {
        HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        if (console != INVALID_HANDLE_VALUE) return console;
    }
    const std::wstring path = LogFilePath();
    if (path.empty()) return INVALID_HANDLE_VALUE;
    return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

PlayerStreams SendLogWherePlayerReadsIt()
{
    const bool outRedirected = Redirected(STD_OUTPUT_HANDLE);
    const bool errorsRedirected = Redirected(STD_ERROR_HANDLE);
    if (outRedirected && errorsRedirected) return { stdout, stderr };

    HANDLE place = OpenPlayersPlace();
    if (place == INVALID_HANDLE_VALUE) return { stdout, stderr };
    // Text mode: Windows' line ends, for Notepad.
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(place), _O_TEXT);
    std::FILE *players = fd >= 0 ? _fdopen(fd, "w") : nullptr;
    if (players == nullptr)
    {
        CloseHandle(place);
        return { stdout, stderr };
    }
    std::setvbuf(players, nullptr, _IONBF, 0);
    if (outRedirected) return { stdout, players };
    WriteLogTo(players);
    return { players, errorsRedirected ? stderr : players };
}
