// Runs the benchmarked game and the bare loop alternately, several times each, and prints a
// table of frame pacing, CPU per frame, peak memory and start-up time for both.
//
//   zephlit_bench GAME BARE [RUNS]
//
// Both programs run with the library's own pacing; run from the repository root (the game reads
// Assets/ from there) with DISPLAY set.

#include "frames.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
const double periodMs = 1000.0 / 60.0;
const char *const phaseNames[] = { "splash", "menu", "play", "pause" };

struct Program
{
    std::string name, path;
    std::vector<double> intervals[phaseCount];
    double cpuMs[phaseCount] = {};
    std::vector<double> startupMs;
    long peakKiB = 0;
};

double Monotonic()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

bool RunOnce(Program &p, int run)
{
    std::string out = "/tmp/zephlit-bench-" + std::to_string(getpid()) + "-" + p.name + std::to_string(run);
    double started = Monotonic();
    pid_t child = fork();
    if (child == 0)
    {
        setenv("ZEPHLIT_BENCH_OUT", out.c_str(), 1);
        if (!freopen("/dev/null", "w", stdout)) _exit(126);
        execl(p.path.c_str(), p.path.c_str(), (char *)nullptr);
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    {
        std::fprintf(stderr, "%s ended with status %d\n", p.name.c_str(), status);
        return false;
    }
    std::ifstream in(out);
    std::string line;
    while (std::getline(in, line))
    {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "first-frame")
        {
            double at = 0;
            words >> at;
            p.startupMs.push_back(at - started);
        }
        else if (kind == "peak-rss-kib")
        {
            long kib = 0;
            words >> kib;
            p.peakKiB = std::max(p.peakKiB, kib);
        }
        else if (kind == "frame")
        {
            int phase = 0;
            double interval = 0, cpu = 0;
            words >> phase >> interval >> cpu;
            if (phase < 0 || phase >= phaseCount) continue;
            p.intervals[phase].push_back(interval);
            p.cpuMs[phase] += cpu;
        }
    }
    unlink(out.c_str());
    return true;
}

double Quantile(std::vector<double> v, double q)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t i = (size_t)(q * (v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

double Median(const std::vector<double> &v)
{
    return Quantile(v, 0.5);
}
} // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: zephlit_bench GAME BARE [RUNS]\n");
        return 2;
    }
    int runs = argc > 3 ? std::atoi(argv[3]) : 5;
    Program game, bare;
    game.name = "game";
    game.path = argv[1];
    bare.name = "bare";
    bare.path = argv[2];
    for (int run = 0; run < runs; run++)
    {
        std::fprintf(stderr, "run %d of %d\n", run + 1, runs);
        if (!RunOnce(game, run) || !RunOnce(bare, run)) return 1;
    }

    std::printf("\n%d runs each, alternating; target period %.3f ms\n\n", runs, periodMs);
    std::printf("%-7s %-5s %7s %10s %8s %8s %8s %10s %10s\n", "scene", "prog", "frames", "median ms",
                "p99 ms", "max ms", ">25 ms", "cpu ms/fr", "cpu ratio");
    bool met = true;
    double worstMax = 0;
    for (int ph = 0; ph < phaseCount; ph++)
    {
        double cpuPerFrame[2] = {};
        Program *programs[2] = { &game, &bare };
        for (int i = 0; i < 2; i++)
        {
            Program &p = *programs[i];
            const std::vector<double> &v = p.intervals[ph];
            cpuPerFrame[i] = v.empty() ? 0 : p.cpuMs[ph] / v.size();
        }
        for (int i = 0; i < 2; i++)
        {
            Program &p = *programs[i];
            const std::vector<double> &v = p.intervals[ph];
            double median = Median(v), p99 = Quantile(v, 0.99);
            double max = v.empty() ? 0 : *std::max_element(v.begin(), v.end());
            long late = std::count_if(v.begin(), v.end(), [](double d) {
                return d > 1.5 * periodMs;
            });
            double ratio = cpuPerFrame[1] > 0 ? cpuPerFrame[i] / cpuPerFrame[1] : 0;
            std::printf("%-7s %-5s %7zu %10.3f %8.3f %8.3f %8ld %10.3f %10.3f\n", phaseNames[ph],
                        p.name.c_str(), v.size(), median, p99, max, late, cpuPerFrame[i], ratio);
            if (i == 0)
            {
                met = met && v.size() >= 600 && std::abs(median - periodMs) <= periodMs * 0.001 &&
                      p99 <= 17.0 && ratio <= 1.10;
                worstMax = std::max(worstMax, max);
            }
        }
    }
    double startGame = Median(game.startupMs), startBare = Median(bare.startupMs);
    std::printf("\n%-28s %10s %10s %10s\n", "", "game", "bare", "game/bare");
    std::printf("%-28s %10.1f %10.1f %10.3f\n", "start-up to first frame, ms", startGame, startBare,
                startBare > 0 ? startGame / startBare : 0);
    std::printf("%-28s %10ld %10ld %+10ld\n", "peak resident memory, KiB", game.peakKiB, bare.peakKiB,
                game.peakKiB - bare.peakKiB);
    met = met && worstMax <= 25.0 && startGame <= 1.2 * startBare && game.peakKiB - bare.peakKiB <= 8 * 1024;
    std::printf("\ngoals (cpu <= 1.10x, median within 0.1%%, p99 <= 17 ms, max <= 25 ms, +8 MiB, start-up <= "
                "1.2x): %s\n",
                met ? "met" : "NOT met");
    return 0;
}
