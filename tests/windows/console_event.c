/* Starts a program, waits until a file named `send-event` appears in the working directory, then
 * hands the program a console control event (c: Ctrl+C, break: Ctrl+Break, c-ignored: Ctrl+C to
 * the program started with Ctrl+C ignored, as a parent that ignores it starts its children,
 * close: its console closing),
 * makes a file named `event-handed` once the program has had it, and exits with the program's
 * status once it ends.
 *
 * A console delivers its Ctrl+C to a program as a thread the system starts in it on CtrlRoutine,
 * which calls the program's console handlers; the C runtime's calls its SIGINT handler. The game
 * is a windowed program, attached to no console, so no console can send it one
 * (GenerateConsoleCtrlEvent fails): this starts that thread the way the console would. wine's
 * kernelbase exports CtrlRoutine; Windows' does not, so this runs under wine only.
 *
 *   console_event.exe c|break|c-ignored|close PROGRAM */

#include <stdio.h>
#include <string.h>
#include <windows.h>

int main(int argc, char **argv)
{
    if (argc != 3 || (strcmp(argv[1], "c") != 0 && strcmp(argv[1], "break") != 0 &&
                      strcmp(argv[1], "c-ignored") != 0 && strcmp(argv[1], "close") != 0))
    {
        fprintf(stderr, "usage: console_event.exe c|break|c-ignored|close PROGRAM\n");
        return 2;
    }
    DWORD event = strcmp(argv[1], "break") == 0   ? CTRL_BREAK_EVENT
                  : strcmp(argv[1], "close") == 0 ? CTRL_CLOSE_EVENT
                                                  : CTRL_C_EVENT;
    /* Windows hands this setting to the children a process starts from then on. */
    if (strcmp(argv[1], "c-ignored") == 0) SetConsoleCtrlHandler(NULL, TRUE);
    /* The program writes its log where this one does. */
    STARTUPINFOA startup = { sizeof startup };
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION program;
    if (!CreateProcessA(NULL, argv[2], NULL, NULL, TRUE, 0, NULL, NULL, &startup, &program))
    {
        fprintf(stderr, "console_event: cannot start %s (error %lu)\n", argv[2], GetLastError());
        return 2;
    }
    while (GetFileAttributesA("send-event") == INVALID_FILE_ATTRIBUTES)
    {
        if (WaitForSingleObject(program.hProcess, 50) == WAIT_OBJECT_0)
        {
            fprintf(stderr, "console_event: %s ended before the event\n", argv[2]);
            return 2;
        }
    }
    LPTHREAD_START_ROUTINE routine =
        (LPTHREAD_START_ROUTINE)(void (*)(void))GetProcAddress(GetModuleHandleA("kernelbase.dll"), "CtrlRoutine");
    HANDLE thread = routine != NULL ? CreateRemoteThread(program.hProcess, NULL, 0, routine,
                                                         (LPVOID)(DWORD_PTR)event, 0, NULL)
                                    : NULL;
    if (thread == NULL)
    {
        fprintf(stderr, "console_event: cannot deliver the event (error %lu)\n", GetLastError());
        TerminateProcess(program.hProcess, 3);
        return 2;
    }
    /* The thread ends once the program's handlers have had the event. */
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    HANDLE handed = CreateFileA("event-handed", GENERIC_WRITE, 0, NULL, CREATE_NEW, 0, NULL);
    if (handed != INVALID_HANDLE_VALUE) CloseHandle(handed);
    WaitForSingleObject(program.hProcess, INFINITE);
    DWORD status = 2;
    GetExitCodeProcess(program.hProcess, &status);
    return (int)status;
}
