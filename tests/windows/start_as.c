/* Starts a program as Windows starts a windowed program from Explorer or from a console, with no
 * standard handle of the caller's handed to it, and exits with its status:
 *
 *   start_as.exe explorer PROGRAM   attached to no console (Explorer's children have none)
 *   start_as.exe console PROGRAM    from a console of its own, as cmd.exe starts it; once the
 *                                   program ends, prints the console's text on this helper's
 *                                   standard output
 *
 * PROGRAM is the whole command line (the program and its arguments). */

#include <stdio.h>
#include <string.h>
#include <windows.h>

/* The console's text, row by row, without the spaces that pad each row. */
static void PrintConsole(HANDLE screen, HANDLE out)
{
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(screen, &info))
    {
        fprintf(stderr, "start_as: cannot read the console (error %lu)\n", GetLastError());
        return;
    }
    static char row[1024];
    SHORT width = info.dwSize.X < (SHORT)sizeof row ? info.dwSize.X : (SHORT)sizeof row - 1;
    for (SHORT y = 0; y <= info.dwCursorPosition.Y; y++)
    {
        DWORD read = 0;
        COORD at = { 0, y };
        ReadConsoleOutputCharacterA(screen, row, width, at, &read);
        while (read > 0 && row[read - 1] == ' ')
            read--;
        row[read++] = '\n';
        DWORD written;
        WriteFile(out, row, read, &written, NULL);
    }
}

int main(int argc, char **argv)
{
    if (argc != 3 || (strcmp(argv[1], "explorer") != 0 && strcmp(argv[1], "console") != 0))
    {
        fprintf(stderr, "usage: start_as.exe explorer|console PROGRAM\n");
        return 2;
    }
    int console = strcmp(argv[1], "console") == 0;
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    /* Explorer has no console; a console of its own holds the program's text alone. */
    FreeConsole();
    HANDLE screen = NULL;
    if (console)
    {
        if (!AllocConsole())
        {
            fprintf(stderr, "start_as: cannot make a console (error %lu)\n", GetLastError());
            return 2;
        }
        screen = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                             OPEN_EXISTING, 0, NULL);
    }
    /* Nothing of this helper's to inherit: the program finds its own way to the console. */
    SetStdHandle(STD_INPUT_HANDLE, NULL);
    SetStdHandle(STD_OUTPUT_HANDLE, NULL);
    SetStdHandle(STD_ERROR_HANDLE, NULL);
    STARTUPINFOA startup = { sizeof startup };
    PROCESS_INFORMATION program;
    if (!CreateProcessA(NULL, argv[2], NULL, NULL, FALSE, console ? 0 : DETACHED_PROCESS, NULL, NULL, &startup,
                        &program))
    {
        fprintf(stderr, "start_as: cannot start %s (error %lu)\n", argv[2], GetLastError());
        return 2;
    }
    WaitForSingleObject(program.hProcess, INFINITE);
    DWORD status = 2;
    GetExitCodeProcess(program.hProcess, &status);
    if (console) PrintConsole(screen, out);
    return (int)status;
}
