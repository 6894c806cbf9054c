// Windows (with what it shares with Linux in desktop/). Captures go to the working directory: the game is not
// installed but played from the folder the player unpacked, and zephlit.exe runs in its own folder (started
// from Explorer, or by itself when started elsewhere, since it reads Assets/ from there). Where the player
// cannot write to that folder (Program Files, a read-only share), captures go to their Pictures folder.

#include "platform/platform.h"

#include "desktop/end_requests.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

// GLFW's header before <windows.h>, through its native header, for the window's handle.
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

static WNDPROC glfwWindowProc = nullptr;
static void (*finishBeforeTheEnd)() = nullptr;

// NOTE: GLFW passes the session's end on to the default handling, after which Windows ends the
// process at once, with any recording unfinished. The game answers it itself: when the player
// logs off or the machine shuts down, the end is noted like a signal and the captures are
// finished before Windows gets its answer.
static LRESULT CALLBACK SessionEndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ENDSESSION && wParam)
    {
        NoteEndRequest(sessionEnding);
        if (finishBeforeTheEnd != nullptr) finishBeforeTheEnd();
        return 0;
    }
    return CallWindowProcW(glfwWindowProc, window, message, wParam, lParam);
}

// NOTE: the C runtime does not pass every console control event on to a signal handler (wine's
// passes Ctrl+C alone), and an event no handler takes ends the process at once, with any
// recording unfinished; the game has a console once it writes its log to the one it was started
// from (log_output.cpp). The game takes Ctrl+C and Ctrl+Break itself, on the thread the system
// starts for the event, and notes them as the signals they stand for. A Ctrl+C the game was
// started with ignored never gets here: Windows hands that setting to a child (a parent's
// SetConsoleCtrlHandler(NULL, TRUE), a new process group) and calls no handler for it.
static BOOL WINAPI NoteConsoleEvent(DWORD event)
{
    switch (event)
    {
    case CTRL_C_EVENT: NoteEndRequest(SIGINT); return TRUE;
    case CTRL_BREAK_EVENT: NoteEndRequest(SIGBREAK); return TRUE;
    case CTRL_CLOSE_EVENT:
        // The console the game was started from, and writes its log to, is closing. Windows ends
        // the process once this returns (or some seconds on): it waits here while the loop
        // finishes the captures and ends the game, as SIGHUP does on Linux.
        NoteEndRequest(consoleClosing);
        Sleep(INFINITE);
        return TRUE;
    default: return FALSE;
    }
}

// Ctrl+C and Ctrl+Break, as console control events another program hands the game, are noted
// as SIGINT and SIGBREAK; SIGTERM as the C runtime raises it; the session's end as the window's
// WM_ENDSESSION.
void WatchForEndRequests(void (*finishNow)())
{
    for (int signal : { SIGTERM, SIGINT, SIGBREAK })
        if (std::signal(signal, NoteEndRequest) == SIG_IGN) std::signal(signal, SIG_IGN);
    // Handlers are called last added first: this one before the C runtime's.
    SetConsoleCtrlHandler(NoteConsoleEvent, TRUE);

    GLFWwindow *window = glfwGetCurrentContext();
    HWND handle = window != nullptr ? glfwGetWin32Window(window) : nullptr;
    if (handle == nullptr) return;
    finishBeforeTheEnd = finishNow;
    glfwWindowProc = (WNDPROC)SetWindowLongPtrW(handle, GWLP_WNDPROC, (LONG_PTR)SessionEndProc);
}
