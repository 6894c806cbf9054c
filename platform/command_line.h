#pragma once

#include "edge/not_for_scenes.h"

// What the game answers to the arguments it is started with, before any window opens (so with
// no display at all): `--help` prints its usage and `--version` its version, each with status 0;
// any other argument is refused on one line, with status 2. With no argument the game plays,
// and its log starts with its version. The log, and these answers, go where the player can read
// them (log_output.h).
//
// Returns the status for main() to end with, or playTheGame.
constexpr int playTheGame = -1;
int AnswerCommandLine(int argc, char *argv[]);
