#pragma once

// The benchmark's runs: what one run of a program records, and the running of the programs
// (each under a deadline, alternately, after an untimed warm-up), or the reading of runs
// measured elsewhere.

#include "frames.h"

#include <fstream>
#include <istream>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

// The longest one run may take: the long recording run takes about 70 s.
const int runDeadlineS = 300;

// Frames per phase of the untimed run that starts each program once before its timed runs.
const int warmUpPhaseFrames = 10;

// Resident memory at one moment of a run.
struct Sample
{
    int phase;
    double atMs; // since the first frame
    long kib;
};

// One file a browser page loaded: the bytes transferred (HTTP headers included), the file's size,
// and its gzip and brotli sizes, which a host that compresses would send instead.
struct LoadedFile
{
    std::string name;
    long sent = 0, raw = 0, gzip = 0, brotli = 0;
};

// One run of one program.
struct Run
{
    std::vector<double> intervals[phaseCount];
    // Between the frames as the X server received them, where measured (bench/presented.cpp),
    // and between the beginnings of their swaps (EndDrawing's calls), where recorded.
    std::vector<double> shown[phaseCount];
    std::vector<double> swapped[phaseCount];
    double cpuMs[phaseCount] = {};
    // The browser times the frames presented over a scene's stretch, so it has one frame more than
    // intervals between them, and its CPU time is the stretch's.
    long presented[phaseCount] = {};
    double seconds[phaseCount] = {};
    double startupMs = 0;
    long peakKiB = 0;
    std::vector<Sample> resident;
    std::vector<LoadedFile> files;
    int screenshots = 0;

    long Frames(int phase) const
    {
        return presented[phase] > 0 ? presented[phase] : (long)intervals[phase].size();
    }
    double CpuPerFrame(int phase) const { return Frames(phase) == 0 ? 0 : cpuMs[phase] / Frames(phase); }
    double Fps(int phase) const { return seconds[phase] > 0 ? Frames(phase) / seconds[phase] : 0; }
};

struct Program
{
    std::string label;
    std::vector<std::string> command;
    std::vector<std::pair<std::string, std::string>> environment;
    std::string folder; // working folder; the current one when empty
    std::vector<Run> runs;
};

// The whole machine's CPU time from /proc/stat, to tell a slow program from a busy machine: the
// benchmark shares it with whatever else runs, and a virtual machine loses time to its host.
struct MachineTimes
{
    double busy = 0, idle = 0, stolen = 0;
    static MachineTimes Now()
    {
        MachineTimes t;
        std::ifstream stat("/proc/stat");
        std::string cpu;
        double user = 0, nice = 0, system = 0, idle = 0, iowait = 0, irq = 0, softirq = 0, steal = 0;
        stat >> cpu >> user >> nice >> system >> idle >> iowait >> irq >> softirq >> steal;
        t.busy = user + nice + system + irq + softirq;
        t.idle = idle + iowait;
        t.stolen = steal;
        return t;
    }
};

// The wall clock, which the programs' first-frame times use too: a program under wine shares it.
double WallClockMs();

// Waits for the child to end, up to the deadline; a child past it is stopped with everything it
// started (its process group), so that a program that hangs cannot hang the benchmark.
bool WaitWithDeadline(pid_t child, int &status);

// Reads one record of a run into it; false when the line is not one. Times in the records are
// since clockOrigin (the desktop programs write the wall clock, the browser's page its own).
bool ReadRecord(const std::string &line, Run &run, double clockOrigin);

// Runs the program once with its records written to a file, and reads them back.
bool RunOnce(Program &p);

// A short untimed run of each program before its timed runs: the first start of a program reads
// its files from disk, and under wine loads wine's own.
bool WarmUp(const std::vector<Program *> &programs);

// Alternates the programs run after run, every other run in reverse order, so that a slow drift
// of the machine's load weighs on all of them alike.
bool RunAlternately(const std::vector<Program *> &programs, int runs);

// The program's command line; its path made absolute, as it may run in another folder.
void CommandFor(Program &p, const std::vector<std::string> &prefix, const char *path);

// Reads runs measured elsewhere (bench/browser.py writes them): each begins with "run KEY", KEY
// naming one of the programs, followed by its records, and the whole ends with "end", so that a
// measurement cut short prints no rows.
bool ReadMeasuredRuns(std::istream &in, const std::vector<std::pair<std::string, Program *>> &programs);
