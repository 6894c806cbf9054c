#include "table.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <unistd.h>

// One line on what else the machine did while a group ran.
void PrintMachine(const std::string &group, const MachineTimes &before)
{
    MachineTimes after = MachineTimes::Now();
    double busy = after.busy - before.busy, idle = after.idle - before.idle,
           stolen = after.stolen - before.stolen;
    double all = busy + idle + stolen;
    double load = 0;
    std::ifstream("/proc/loadavg") >> load;
    if (all <= 0) return;
    std::printf(
        "%-9s machine meanwhile: CPUs %.0f%% busy, %.1f%% taken by the host, load average %.1f (%ld CPUs)\n",
        group.c_str(), 100 * busy / all, 100 * stolen / all, load, sysconf(_SC_NPROCESSORS_ONLN));
}

// A row without a ratio (no reference program) leaves its last two columns out.
void PrintRow(const std::string &group, const std::string &scene, const std::string &label, const Pacing &s,
              const Spread *ratio)
{
    std::printf("%-9s %-7s %-11s %7ld %9.3f %8.3f %8.3f %7ld %10.3f", group.c_str(), scene.c_str(),
                label.c_str(), s.frames, s.median, s.p99, s.max, s.late, s.cpuPerFrame);
    if (ratio != nullptr)
    {
        char spread[32];
        std::snprintf(spread, sizeof spread, "%.3f-%.3f", ratio->low, ratio->high);
        std::printf(" %7.3f %13s", ratio->median, spread);
    }
    std::printf("\n");
}

void PrintHeader()
{
    std::printf("%-9s %-7s %-11s %7s %9s %8s %8s %7s %10s %7s %13s\n", "group", "scene", "program", "frames",
                "median ms", "p99 ms", "max ms", ">25 ms", "cpu ms/fr", "cpu x", "cpu x spread");
}

// Prints the rows of every program in each scene, CPU against the reference (none without one),
// and returns the worst figures of the first program (the one the goals are about).
Worst PrintScenes(const std::string &group, const std::vector<Program *> &programs, const Program *reference,
                  const std::vector<int> &scenes)
{
    Worst w;
    for (int ph : scenes)
    {
        for (Program *p : programs)
        {
            Pacing s = PacingOf(*p, ph);
            Spread ratio = reference != nullptr ? CpuRatio(*p, *reference, ph) : Spread{};
            PrintRow(group, sceneNames[ph], p->label, s, reference != nullptr ? &ratio : nullptr);
            if (p != programs.front()) continue;
            if (ratio.median > w.cpu)
            {
                w.cpu = ratio.median;
                w.cpuScene = sceneNames[ph];
            }
            w.cpuLowest = std::max(w.cpuLowest, ratio.low);
            w.cpuHighest = std::max(w.cpuHighest, ratio.high);
            w.medianOff = std::max(w.medianOff, std::abs(s.median - periodMs) / periodMs);
            w.p99 = std::max(w.p99, s.p99);
            w.max = std::max(w.max, s.max);
        }
    }
    return w;
}

// How the worst scene's CPU ratio came out, for the CPU goal.
std::string CpuFigure(const Worst &w)
{
    return Figure("worst median %.3fx, %s; highest run %.3fx; highest of the scenes' lowest runs %.3fx",
                  w.cpu, w.cpuScene, w.cpuHighest, w.cpuLowest);
}

std::string Thousands(long n)
{
    std::string digits = std::to_string(n);
    for (int at = (int)digits.size() - 3; at > (n < 0 ? 1 : 0); at -= 3)
        digits.insert(at, ",");
    return digits;
}

// One line of the frames per second of the measured program, run by run, against the reference's
// median; gives the lowest run and its scene.
void PrintFps(const std::string &group, const Program &measured, const Program &reference,
              const std::vector<int> &scenes, double &lowest, const char *&lowestScene)
{
    std::string each;
    std::vector<double> seconds;
    lowestScene = "";
    for (int ph : scenes)
    {
        Spread fps = SpreadOf(FpsOf(measured, ph));
        if (lowestScene[0] == '\0' || fps.low < lowest)
        {
            lowest = fps.low;
            lowestScene = sceneNames[ph];
        }
        each += Figure("%s%s %s %.1f (%.1f-%.1f), %s %.1f", each.empty() ? "" : "; ", sceneNames[ph],
                       measured.label.c_str(), fps.median, fps.low, fps.high, reference.label.c_str(),
                       Median(FpsOf(reference, ph)));
        for (const Run &run : measured.runs)
            seconds.push_back(run.seconds[ph]);
    }
    std::printf("%-9s frames per second over %.0f s: %s\n", group.c_str(), Median(seconds), each.c_str());
}

// What one run of the program's page loaded; gives its gzip bytes in all.
long PrintBytes(const std::string &group, const Program &p)
{
    std::vector<LoadedFile> files = p.runs.front().files;
    std::sort(files.begin(), files.end(), [](const LoadedFile &a, const LoadedFile &b) {
        return a.name < b.name;
    });
    long sent = 0, raw = 0, gzip = 0, brotli = 0;
    std::string each;
    for (const LoadedFile &f : files)
    {
        sent += f.sent;
        raw += f.raw;
        gzip += f.gzip;
        brotli += f.brotli;
        each += (each.empty() ? "" : ", ") + f.name + " " + Thousands(f.raw) + "/" + Thousands(f.gzip) + "/" +
                Thousands(f.brotli);
    }
    std::printf("%-9s bytes: %s %s transferred; files raw/gzip/brotli %s/%s/%s (%s)\n", group.c_str(),
                p.label.c_str(), Thousands(sent).c_str(), Thousands(raw).c_str(), Thousands(gzip).c_str(),
                Thousands(brotli).c_str(), each.c_str());
    return gzip;
}
