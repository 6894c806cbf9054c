#include "goals.h"

// Prints how many screenshots each run saved and judges the screenshot goals: a file for every
// press, no frame over 25 ms, the p99 close to the same scenes without F12.
void JudgeScreenshots(Goals &goals, const std::string &group, const std::vector<double> &saved,
                      const Worst &w, double p99Over, const char *p99Scene)
{
    Spread files = SpreadOf(saved);
    std::printf("%-9s screenshots saved per run: %.0f (%.0f-%.0f) of %d presses\n", group.c_str(),
                files.median, files.low, files.high, screenshotsPressed);
    goals.Judge(files.low == screenshotsPressed, "a file for every press",
                Figure("fewest in a run %.0f", files.low));
    goals.Judge(w.max <= lateMs, "no frame over 25 ms with F12", Figure("longest %.3f ms", w.max));
    goals.Judge(p99Over <= screenshotP99ToleranceMs, "p99 within 1 ms of no F12 in menu and play",
                Figure("worst %+.3f ms, %s", p99Over, p99Scene));
}
