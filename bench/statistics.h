#pragma once

// The figures the table shows, from the runs: medians, quantiles, spreads, frame pacing, CPU
// against a reference program.

#include "runs.h"

#include <vector>

const double periodMs = 1000.0 / 60.0;
const double lateMs = 25.0;

double Quantile(std::vector<double> v, double q);

double Median(std::vector<double> v);

struct Spread
{
    double median = 0, low = 0, high = 0;
};

Spread SpreadOf(const std::vector<double> &v);

// The CPU per frame of one program against the reference, run by run (the runs pair up as they
// alternated).
Spread CpuRatio(const Program &p, const Program &reference, int phase);

struct Pacing
{
    long frames = 0;
    double median = 0, p99 = 0, max = 0, cpuPerFrame = 0;
    long late = 0;
};

Pacing PacingOf(const Program &p, int phase);

std::vector<double> FpsOf(const Program &p, int phase);

// How far the measured program's p99 lies over the reference's, in the scene where it lies furthest.
double P99Over(const Program &measured, const Program &reference, const std::vector<int> &scenes,
               const char *&worstScene);
