// Linux's requests to end the game are signals, noted for the loop (platform/desktop/end_requests.cpp).

#include "platform/end_requests.h"

#include "platform/desktop/end_requests.h"

#include <csignal>
#include <initializer_list>

void WatchForEndRequests(void (*)())
{
    struct sigaction action = {};
    action.sa_handler = NoteEndRequest;
    sigemptyset(&action.sa_mask);
    // The loop looks at the note once a frame; calls the signal lands in go on as they were.
    action.sa_flags = SA_RESTART;
    for (int signal : { SIGTERM, SIGINT, SIGHUP })
    {
        // A signal ignored from the start stays ignored: nohup's SIGHUP, or SIGINT for a game
        // started in the background by a shell, is meant to leave the game running.
        struct sigaction before = {};
        if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        sigaction(signal, &action, nullptr);
    }
}
