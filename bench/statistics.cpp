/*
 * Turns the recorded runs of a program into the figures the table prints. Pacing pools the frame
 * intervals of a program's runs for one scene, while CPU ratios and frame rates keep one value per
 * run, so their spread shows how runs differ. Empty input yields zeros.
 */
#include "statistics.h"

#include "table.h"

#include <algorithm>
#include <cmath>

double Quantile(std::vector<double> v, double q)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    // Rounds to the nearest rank without interpolating: for 100 values and q 0.99, 98.01 + 0.5
    // truncates to index 98, the second largest.
    size_t i = (size_t)(q * (v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

double Median(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t half = v.size() / 2;
    return v.size() % 2 ? v[half] : (v[half - 1] + v[half]) / 2;
}

Spread SpreadOf(const std::vector<double> &v)
{
    Spread s;
    if (v.empty()) return s;
    s.median = Median(v);
    s.low = *std::min_element(v.begin(), v.end());
    s.high = *std::max_element(v.begin(), v.end());
    return s;
}

// The CPU per frame of one program against the reference, run by run (the runs pair up as they
// alternated).
Spread CpuRatio(const Program &p, const Program &reference, int phase)
{
    std::vector<double> ratios;
    for (size_t run = 0; run < p.runs.size() && run < reference.runs.size(); run++)
    {
        double ref = reference.runs[run].CpuPerFrame(phase);
        // A run whose reference has no CPU figure is left out, as dividing by it would be
        // meaningless.
        if (ref > 0) ratios.push_back(p.runs[run].CpuPerFrame(phase) / ref);
    }
    return SpreadOf(ratios);
}

Pacing PacingOf(const Program &p, int phase)
{
    std::vector<double> all;
    double cpu = 0;
    Pacing s;
    for (const Run &run : p.runs)
    {
        all.insert(all.end(), run.intervals[phase].begin(), run.intervals[phase].end());
        cpu += run.cpuMs[phase];
        s.frames += run.Frames(phase);
    }
    // Past this point some run has intervals, so the frame count divided by below is above zero.
    if (all.empty()) return s;
    s.median = Median(all);
    s.p99 = Quantile(all, 0.99);
    s.max = *std::max_element(all.begin(), all.end());
    s.late = std::count_if(all.begin(), all.end(), [](double d) {
        return d > lateMs;
    });
    s.cpuPerFrame = cpu / s.frames;
    return s;
}

std::vector<double> FpsOf(const Program &p, int phase)
{
    std::vector<double> fps;
    for (const Run &run : p.runs)
        fps.push_back(run.Fps(phase));
    return fps;
}

// How far the measured program's p99 lies over the reference's, in the scene where it lies furthest.
double P99Over(const Program &measured, const Program &reference, const std::vector<int> &scenes,
               const char *&worstScene)
{
    double over = 0;
    worstScene = "";
    for (int ph : scenes)
    {
        double here = PacingOf(measured, ph).p99 - PacingOf(reference, ph).p99;
        // The empty name marks that no scene was taken yet, so the first one counts even when
        // negative: -2 then -1 gives -1, not 0.
        if (here > over || worstScene[0] == '\0')
        {
            over = here;
            worstScene = sceneNames[ph];
        }
    }
    return over;
}
