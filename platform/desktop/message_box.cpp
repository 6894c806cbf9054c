// Kept from raylib's header: <windows.h> declares names of its own (Rectangle, CloseWindow).

#include "platform/desktop/message_box.h"

#if defined(_WIN32)
#include <windows.h>

void ShowProblemToPlayer(const char *text)
{
    MessageBoxA(nullptr, text, "Zephlit", MB_OK | MB_ICONERROR);
}
#else
void ShowProblemToPlayer(const char *) {}
#endif
