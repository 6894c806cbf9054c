#pragma once

// The table's layout: its column heads, the rows of each scene, and the lines of figures that
// follow a group's rows.

#include "runs.h"
#include "statistics.h"

#include <cstdio>
#include <string>
#include <vector>

const char *const sceneNames[] = { "splash", "menu", "play", "pause" };

// A row without a ratio (no reference program) leaves its last two columns out.
void PrintRow(const std::string &group, const std::string &scene, const std::string &label, const Pacing &s,
              const Spread *ratio);

void PrintHeader();

template <typename... Values> std::string Figure(const char *format, Values... values)
{
    char text[256];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

// The pacing of the measured program's rows in the given scenes, worst over them.
struct Worst
{
    double cpu = 0, medianOff = 0, p99 = 0, max = 0;
    const char *cpuScene = "";
    double cpuLowest = 0, cpuHighest = 0; // the worst scene's: lowest run's low, highest run's high
};

// Prints the rows of every program in each scene, CPU against the reference (none without one),
// and returns the worst figures of the first program (the one the goals are about).
Worst PrintScenes(const std::string &group, const std::vector<Program *> &programs, const Program *reference,
                  const std::vector<int> &scenes);

// How the worst scene's CPU ratio came out, for the CPU goal.
std::string CpuFigure(const Worst &w);

std::string Thousands(long n);

// One line of the frames per second of the measured program, run by run, against the reference's
// median; gives the lowest run and its scene.
void PrintFps(const std::string &group, const Program &measured, const Program &reference,
              const std::vector<int> &scenes, double &lowest, const char *&lowestScene);

// What one run of the program's page loaded, raw, gzip and brotli (bench/browser.py); gives its gzip
// bytes in all.
long PrintBytes(const std::string &group, const Program &p);

// One line on what else the machine did while a group ran.
void PrintMachine(const std::string &group, const MachineTimes &before);
