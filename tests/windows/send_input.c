/* Hands Windows a press and its release in one SendInput call, nothing between them, as a
 * touchpad's tap, a remote desktop or an on-screen keyboard does: they reach the game's window
 * in one message pump.
 *
 *   send_input.exe click          the left button, down and up, where the pointer is
 *   send_input.exe tap up|escape  the key, down and up
 *   send_input.exe retap up       the key, up and down again (a held key tapped anew) */

#include <stdio.h>
#include <string.h>
#include <windows.h>

static WORD KeyNamed(const char *name)
{
    if (strcmp(name, "up") == 0) return VK_UP;
    if (strcmp(name, "escape") == 0) return VK_ESCAPE;
    return 0;
}

static INPUT Key(WORD key, BOOL down)
{
    INPUT input = { 0 };
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.wScan = (WORD)MapVirtualKeyA(key, MAPVK_VK_TO_VSC);
    input.ki.dwFlags = (down ? 0 : KEYEVENTF_KEYUP) | (key == VK_UP ? KEYEVENTF_EXTENDEDKEY : 0);
    return input;
}

static INPUT Button(BOOL down)
{
    INPUT input = { 0 };
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
    return input;
}

int main(int argc, char **argv)
{
    INPUT inputs[2];
    if (argc == 2 && strcmp(argv[1], "click") == 0)
    {
        inputs[0] = Button(TRUE);
        inputs[1] = Button(FALSE);
    }
    else if (argc == 3 && KeyNamed(argv[2]) != 0 && strcmp(argv[1], "tap") == 0)
    {
        inputs[0] = Key(KeyNamed(argv[2]), TRUE);
        inputs[1] = Key(KeyNamed(argv[2]), FALSE);
    }
    else if (argc == 3 && KeyNamed(argv[2]) != 0 && strcmp(argv[1], "retap") == 0)
    {
        inputs[0] = Key(KeyNamed(argv[2]), FALSE);
        inputs[1] = Key(KeyNamed(argv[2]), TRUE);
    }
    else
    {
        fprintf(stderr, "usage: send_input.exe click | tap up|escape | retap up\n");
        return 2;
    }
    if (SendInput(2, inputs, sizeof inputs[0]) != 2)
    {
        fprintf(stderr, "send_input: SendInput failed (error %lu)\n", GetLastError());
        return 1;
    }
    return 0;
}
