// Runs benchmarked programs alternately, several times each, and prints one group of rows of the
// benchmark's table: per scene the frame interval (median, 99th percentile, maximum, frames over
// 25 ms) and the CPU time per frame against the group's reference program, then the group's
// other figures and a goals line saying which goals hold and which do not.
//
//   zephlit_bench header                          the table's column heads
//   zephlit_bench desktop RUNS GAME SAME FLOOR    the game, the same-frame loop, the one-text floor
//   zephlit_bench recording RUNS GAME             the game recording with Ctrl+F12, and not
//   zephlit_bench instructions GAME SAME          instructions per frame under callgrind
//   zephlit_bench screenshots RUNS GAME           the game with ten F12 presses in the menu and
//                                                 ten in play, and without
//   zephlit_bench pacing GROUP RUNS GAME SAME [PRESENTED]
//                                                 a minute of each scene: the game against the
//                                                 same-frame loop spinning and sleeping plainly,
//                                                 timed through PRESENTED where given
//   zephlit_bench pacing-header                   the pacing rows' column heads
//   zephlit_bench browser                         the browser rows, from the runs bench/browser.py
//                                                 measured, read on stdin
//   zephlit_bench browser-captures                the browser's F12 and Ctrl+F12 rows, the same way
//   zephlit_bench browser-engines                 WebKit's rows and the game's speed rows, the same way
//
// A first argument PREFIX="CMD ..." runs each program through CMD. Each program writes its frames
// through the frame observer (frames.h). Run from the repository root (the game reads Assets/
// there) with DISPLAY set.

#include "groups.h"
#include "table.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

int main(int argc, char **argv)
{
    std::vector<std::string> prefix;
    int first = 1;
    if (argc > 1 && std::strncmp(argv[1], "PREFIX=", 7) == 0)
    {
        std::istringstream words(argv[1] + 7);
        std::string word;
        while (words >> word)
            prefix.push_back(word);
        first = 2;
    }
    std::string what = argc > first ? argv[first] : "";
    int runs = argc > first + 1 ? std::atoi(argv[first + 1]) : 0;
    if (what == "header" && argc == first + 1)
    {
        PrintHeader();
        return 0;
    }
    if (what == "pacing-header" && argc == first + 1)
    {
        PrintPacingHeader();
        return 0;
    }
    if (what == "pacing" && (argc == first + 5 || argc == first + 6) && std::atoi(argv[first + 2]) > 0)
        return PacingGroup(argv[first + 1], std::atoi(argv[first + 2]), prefix, argv + first + 3,
                           argc == first + 6 ? argv[first + 5] : nullptr);
    if (what == "browser" && argc == first + 1) return BrowserGroup(what);
    if (what == "browser-captures" && argc == first + 1) return BrowserCaptureGroups();
    if (what == "browser-engines" && argc == first + 1) return BrowserEngineGroups();
    if (what == "instructions" && argc == first + 3) return InstructionGroup("instr.", argv + first + 1);
    if (what == "recording" && runs > 0 && argc == first + 3)
        return RecordingGroup(what, runs, prefix, argv[first + 2]);
    if (what == "screenshots" && runs > 0 && argc == first + 3)
        return ScreenshotGroup(prefix.empty() ? "F12" : "wine F12", runs, prefix, argv[first + 2]);
    if (what != "recording" && what != "instructions" && runs > 0 && argc == first + 5)
        return SceneGroup(what, runs, prefix, argv + first + 2);
    std::fprintf(stderr,
                 "usage: zephlit_bench [PREFIX=CMD] header | recording RUNS GAME | screenshots RUNS "
                 "GAME | instructions GAME SAME | browser | browser-captures | browser-engines | "
                 "pacing-header | pacing GROUP RUNS GAME SAME [PRESENTED] | GROUP RUNS GAME SAME FLOOR\n");
    return 2;
}
