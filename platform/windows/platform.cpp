// Windows. Captures go to the working directory: the game is not installed but played from the
// folder the player unpacked, which they own, and zephlit.exe started from Explorer runs in its
// own folder (it reads Assets/ from there too). The installed Linux game, whose data folder
// players cannot write to, is the one that needs a pictures folder instead.

#include "../../platform.h"

#include <csignal>

// GLFW's header before <windows.h>, through its native header, for the window's handle.
#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_WIN32
#include <GLFW/glfw3native.h>

std::string CaptureFolder()
{
    return ".";
}

// The file on disk is all the player needs; there is nothing to hand over.
void CaptureSaved(const std::string &) {}

// Windows presents the frame and delivers input without the game handing control back.
void FramePresented() {}

// The posix flavour of MinGW-w64 gives std::thread through winpthread, linked statically.
bool EncoderHasThread()
{
    return true;
}

static volatile sig_atomic_t endSignal = 0;

static void NoteEndRequest(int signal)
{
    endSignal = signal;
}

// Told apart from the signals' numbers.
static const int sessionEnding = -1;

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
        endSignal = sessionEnding;
        if (finishBeforeTheEnd != nullptr) finishBeforeTheEnd();
        return 0;
    }
    return CallWindowProcW(glfwWindowProc, window, message, wParam, lParam);
}

// NOTE: the C runtime does not pass every console control event on to a signal handler (wine's
// passes Ctrl+C alone), and an event no handler takes ends the process at once, with any
// recording unfinished. The game takes Ctrl+C and Ctrl+Break itself, on the thread the system
// starts for the event, and notes them as the signals they stand for. A Ctrl+C the game was
// started with ignored never gets here: Windows hands that setting to a child (a parent's
// SetConsoleCtrlHandler(NULL, TRUE), a new process group) and calls no handler for it.
static BOOL WINAPI NoteConsoleEvent(DWORD event)
{
    switch (event)
    {
    case CTRL_C_EVENT: endSignal = SIGINT; return TRUE;
    case CTRL_BREAK_EVENT: endSignal = SIGBREAK; return TRUE;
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

const char *EndRequested()
{
    switch (endSignal)
    {
    case 0: return nullptr;
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    case SIGBREAK: return "SIGBREAK";
    case sessionEnding: return "WM_ENDSESSION";
    default: return "a signal";
    }
}
