/*
 * Answers the command line before any game starts: a request for help or the version, or an
 * unknown argument, is settled here with text and an exit status, and anything else goes on to the
 * game. The streams for these answers come from the call that directs the log, so that call
 * precedes every write.
 */
#include "edge/window.h"

#include "platform/log_output.h"

#include <raylib.h>

#include <cstdio>
#include <cstring>

// The build passes the project's version.
static const char *const version = ZEPHLIT_VERSION;

// Printed with fputs, not as a format, so a percent sign here needs no doubling. The statuses 0
// and 2 listed at the end are the ones AnswerCommandLine returns, so both change together.
static const char *const usage =
    "Usage: zephlit [--help | --version]\n"
    "\n"
    "Zephlit is a small single-player arcade game: the bird, a green square, falls under\n"
    "gravity and jumps on the Up arrow. The title menu starts a game, shows the score board\n"
    "or ends the game; the mouse presses its buttons, or the keys below.\n"
    "\n"
    "Keys:\n"
    "  Down, Up    in the menu and on the score board, outline the next or previous button\n"
    "  Tab         the same, Shift+Tab backwards\n"
    "  Enter       press the outlined button (Space and the keypad's Enter too)\n"
    "  Up          in play, jump; on the pause screen, resume\n"
    "  Esc         pause; on the pause screen, quit; on the score board, back to the menu\n"
    "  F12         save a screenshot, screenshotNNN.png\n"
    "  Ctrl+F12    start recording an animated GIF; again, save it as screenrecNNN.gif\n"
    "  F11         fullscreen and back (Alt+Enter too)\n"
    "A gamepad works too: the d-pad or the left stick and A in the menu, A to jump, Start\n"
    "or B to pause.\n"
    "\n"
    "Captures go into the folder the game runs in or, where it cannot write there, into the\n"
    "Zephlit folder of the player's pictures folder; the log names each file.\n"
    "\n"
    "Options:\n"
    "  --help      show this help and exit\n"
    "  --version   show the version and exit\n"
    "\n"
    "Exit status:\n"
    "  0  the player left through Exit Game or the pause screen, or the game was asked to end\n"
    "     (SIGTERM, SIGINT, SIGHUP; on Windows also Ctrl+Break and the session's end)\n"
    "  1  the game could not start (no display, or no OpenGL it can use), after a FATAL line\n"
    "     in its log\n"
    "  2  an argument it does not know\n";

// Returns the exit status, or playTheGame when no argument was given. Only argv[1] is compared,
// and exactly: "--help --nonsense" prints the help and gives 0, while "--nonsense --help" gives 2,
// as does an empty argument.
int AnswerCommandLine(int argc, char *argv[])
{
    const PlayerStreams player = SendLogWherePlayerReadsIt();
    // The first argument decides: a help or a version asked for, or one that is wrong.
    if (argc > 1)
    {
        if (std::strcmp(argv[1], "--help") == 0)
        {
            std::fputs(usage, player.out);
            // Pushes out text stdio may still hold in its buffer before the status is returned.
            std::fflush(player.out);
            return 0;
        }
        if (std::strcmp(argv[1], "--version") == 0)
        {
            std::fprintf(player.out, "zephlit %s\n", version);
            std::fflush(player.out);
            return 0;
        }
        // The argument is passed for %s, so percent signs typed in it are printed as they are.
        std::fprintf(player.errors, "zephlit: unknown argument '%s' (zephlit --help lists the arguments)\n",
                     argv[1]);
        std::fflush(player.errors);
        return 2;
    }
    // For a bug report: the log says which game wrote it.
    TraceLog(LOG_INFO, "ZEPHLIT: zephlit %s", version);
    return playTheGame;
}
