// Windows' requests to end the game: signals, console events and the session's end, noted for the
// loop (platform/desktop/end_requests.cpp).

#include "platform/end_requests.h"

#include "platform/desktop/end_requests.h"

#include <csignal>
#include <initializer_list>

// GLFW's header before <windows.h>, through its native header, for the window's handle.
#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_WIN32
#include <GLFW/glfw3native.h>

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
