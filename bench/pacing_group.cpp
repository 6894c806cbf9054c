// The frame schedule's group: the game against the same-frame loop paced by raylib's own wait
// (sleeping 95 % of what is left of the frame and spinning for the rest) and by a plain relative
// sleep (raylib's wait without the spin), each over a minute of every scene. Per program and
// scene: CPU per frame and its ratio to the spinning loop, frames a second over the minute, the
// spread of the intervals (their standard deviation), and the frames that came more than 2 ms
// and more than 4 ms after the frame time. On X11 the frames are timed as the X server receives
// them (bench/presented.cpp), which is when the player's screen could show them; elsewhere as
// each program begins their swap (EndDrawing's call), which the bare loops make as soon as a frame
// is drawn and the game once it is due.

#include "goals.h"
#include "groups.h"
#include "runs.h"
#include "statistics.h"
#include "table.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
// A minute of each scene at 60 frames a second.
const int minuteOfFrames = 3600;
const double lateByMs[] = { 2.0, 4.0 };

// Goals: the game's CPU at most this share of the spinning loop's, its frames a second this
// close to 60 over the minute, its spread at most this much wider than the spinning loop's.
const double pacedCpuGoal = 0.8;
const double fpsToleranceForSchedule = 0.05;
const double spreadToleranceMs = 0.1;

struct Evenness
{
    long frames = 0;
    double fps = 0, sdMs = 0, cpuPerFrame = 0;
    long late[2] = {};
    bool shown = false; // timed as the X server received the frames, not as their swaps began
};

Evenness EvennessOf(const Program &p, int phase)
{
    Evenness e;
    double totalMs = 0, cpuMs = 0, squares = 0;
    long cpuFrames = 0;
    for (const Run &run : p.runs)
    {
        e.shown = !run.shown[phase].empty();
        for (double d : e.shown ? run.shown[phase] : run.swapped[phase])
        {
            e.frames++;
            totalMs += d;
            squares += d * d;
            for (int i = 0; i < 2; i++)
                e.late[i] += d > periodMs + lateByMs[i];
        }
        cpuMs += run.cpuMs[phase];
        cpuFrames += run.Frames(phase);
    }
    if (e.frames == 0 || cpuFrames == 0) return e;
    double mean = totalMs / e.frames;
    e.sdMs = std::sqrt(std::max(0.0, squares / e.frames - mean * mean));
    e.fps = e.frames / (totalMs / 1000.0);
    e.cpuPerFrame = cpuMs / cpuFrames;
    return e;
}
} // namespace

void PrintPacingHeader()
{
    std::printf("%-11s %-6s %-12s %6s %8s %6s %5s %5s %9s %6s %s\n", "group", "scene", "program", "frames",
                "fps", "sd ms", ">2ms", ">4ms", "cpu ms/fr", "cpu x", "timed");
}

int PacingGroup(const std::string &group, int runs, std::vector<std::string> prefix, char **paths,
                const char *presented)
{
    if (presented != nullptr)
    {
        char *absolute = realpath(presented, nullptr);
        prefix.insert(prefix.begin(), absolute != nullptr ? absolute : presented);
        std::free(absolute);
    }
    const std::pair<std::string, std::string> minute{ "ZEPHLIT_BENCH_PHASE_FRAMES",
                                                      std::to_string(minuteOfFrames) };
    Program game{ "game", {}, { minute }, "", {} }, spinning{ "raylib spin", {}, { minute }, "", {} },
        sleeping{ "plain sleep", {}, { minute, { "ZEPHLIT_BENCH_PLAIN_SLEEP", "1" } }, "", {} };
    CommandFor(game, prefix, paths[0]);
    CommandFor(spinning, prefix, paths[1]);
    CommandFor(sleeping, prefix, paths[1]);
    MachineTimes machine = MachineTimes::Now();
    if (!WarmUp({ &game, &spinning, &sleeping }) || !RunAlternately({ &game, &spinning, &sleeping }, runs))
        return 1;

    double worstCpu = 0, worstFpsOff = 0, worstSpreadOver = 0;
    const char *cpuScene = "", *fpsScene = "", *spreadScene = "";
    for (int ph : { phaseMenu, phasePlay, phasePause })
    {
        Evenness spin = EvennessOf(spinning, ph);
        for (const Program *p : { &game, &spinning, &sleeping })
        {
            Evenness e = EvennessOf(*p, ph);
            double ratio = spin.cpuPerFrame > 0 ? e.cpuPerFrame / spin.cpuPerFrame : 0;
            std::printf("%-11s %-6s %-12s %6ld %8.3f %6.3f %5ld %5ld %9.3f %6.3f %s\n", group.c_str(),
                        sceneNames[ph], p->label.c_str(), e.frames, e.fps, e.sdMs, e.late[0], e.late[1],
                        e.cpuPerFrame, ratio, e.shown ? "shown" : "swap");
            if (p != &game) continue;
            if (ratio > worstCpu || cpuScene[0] == '\0') worstCpu = ratio, cpuScene = sceneNames[ph];
            if (std::fabs(e.fps - 60.0) > worstFpsOff || fpsScene[0] == '\0')
                worstFpsOff = std::fabs(e.fps - 60.0), fpsScene = sceneNames[ph];
            if (e.sdMs - spin.sdMs > worstSpreadOver || spreadScene[0] == '\0')
                worstSpreadOver = e.sdMs - spin.sdMs, spreadScene = sceneNames[ph];
        }
    }
    PrintMachine(group, machine);

    Goals goals;
    goals.Judge(worstCpu <= pacedCpuGoal,
                Figure("cpu <= %.1fx raylib's spinning loop in every scene", pacedCpuGoal),
                Figure("worst %.3fx, %s", worstCpu, cpuScene));
    goals.Judge(worstFpsOff <= fpsToleranceForSchedule,
                Figure("60 +- %.2f fps over a minute", fpsToleranceForSchedule),
                Figure("worst %.3f off, %s", worstFpsOff, fpsScene));
    goals.Judge(worstSpreadOver <= spreadToleranceMs, Figure("sd <= spinning + %.1f ms", spreadToleranceMs),
                Figure("worst %+.3f ms, %s", worstSpreadOver, spreadScene));
    goals.Print(group);
    return 0;
}
