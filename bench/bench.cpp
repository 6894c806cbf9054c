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
//   zephlit_bench browser                         the browser rows, from the runs bench/browser.py
//                                                 measured, read on stdin
//   zephlit_bench browser-captures                the browser's F12 and Ctrl+F12 rows, the same way
//
// A first argument PREFIX="CMD ..." runs each program through CMD. Each program writes its frames
// through the frame observer (frames.h). Run from the repository root (the game reads Assets/
// there) with DISPLAY set.

#include "frames.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{
const double periodMs = 1000.0 / 60.0;
const double lateMs = 25.0;
const char *const sceneNames[] = { "splash", "menu", "play", "pause" };

// Goals of the scene rows.
const double cpuGoal = 1.03;          // game against the same-frame loop, every scene
const double medianTolerance = 0.001; // of the period
const double p99GoalMs = 17.0;
const double startupGoal = 1.2; // against the floor
const long memoryGoalKiB = 8 * 1024;

// The long recording run: so many frames per phase that play and pause, recorded into one file,
// make a 60-second recording; memory is flat when its peak over the recording's last ten seconds
// is no higher than over the ten seconds from its tenth on (a frame being read back or encoded
// comes and goes, a leak stays).
const int longRunPhaseFrames = 1800;
const double settledMs = 10000.0, windowMs = 10000.0;
const long flatToleranceKiB = 1024;

// The screenshot rows: ten F12 presses in the menu and ten in play (game_driver.cpp). A
// screenshot costs no frame when the longest frame stays within 25 ms and the p99 within 1 ms
// of the same scene without screenshots.
const int screenshotsPressed = 20;
const double screenshotP99ToleranceMs = 1.0;

// The longest one run may take: the long recording run takes about 70 s.
const int runDeadlineS = 300;

// Goals of the browser rows, whose reference is a bare web loop in the same browser.
const double fpsGoal = 59.5; // frames per second over a scene's ten seconds: 60 when rounded
const double browserP99GoalMs = 20.0;
const double firstFrameGoalMs = 1000.0;
const long gzipGoalBytes = 300 * 1000;
const double browserCpuGoal = 1.10;

// Frames per phase of the untimed run that starts each program once before its timed runs.
const int warmUpPhaseFrames = 10;

// Frames in each phase's callgrind dump (frames.cpp).
const int countedFramesPerDump = 90;

// Resident memory at one moment of a run.
struct Sample
{
    int phase;
    double atMs; // since the first frame
    long kib;
};

// One file a browser page loaded: the bytes transferred (HTTP headers included), the file's size,
// and what gzip -9 makes of it, which a host that compresses would send instead.
struct LoadedFile
{
    std::string name;
    long sent = 0, raw = 0, gzip = 0;
};

// One run of one program.
struct Run
{
    std::vector<double> intervals[phaseCount];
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

// The wall clock, which the programs' first-frame times use too: a program under wine shares it.
double WallClockMs()
{
    timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

// Waits for the child to end, up to the deadline; a child past it is stopped with everything it
// started (its process group), so that a program that hangs cannot hang the benchmark.
bool WaitWithDeadline(pid_t child, int &status)
{
    const int pollMs = 50;
    for (int waited = 0; waited < runDeadlineS * 1000; waited += pollMs)
    {
        if (waitpid(child, &status, WNOHANG) == child) return true;
        usleep(pollMs * 1000);
    }
    kill(-child, SIGKILL);
    waitpid(child, &status, 0);
    return false;
}

// Reads one record of a run into it; false when the line is not one. Times in the records are
// since clockOrigin (the desktop programs write the wall clock, the browser's page its own).
bool ReadRecord(const std::string &line, Run &run, double clockOrigin)
{
    std::istringstream words(line);
    std::string kind;
    words >> kind;
    auto phaseOk = [](int phase) {
        return phase >= 0 && phase < phaseCount;
    };
    if (kind == "first-frame")
    {
        double at = 0;
        if (!(words >> at)) return false;
        run.startupMs = at - clockOrigin;
    }
    else if (kind == "peak-rss-kib")
    {
        return (bool)(words >> run.peakKiB);
    }
    else if (kind == "rss")
    {
        Sample s{};
        if (!(words >> s.phase >> s.atMs >> s.kib)) return false;
        run.resident.push_back(s);
    }
    else if (kind == "frame") // phase, interval and, where measured per frame, CPU ms
    {
        int phase = -1;
        double interval = 0, cpu = 0;
        if (!(words >> phase >> interval) || !phaseOk(phase)) return false;
        words >> cpu;
        run.intervals[phase].push_back(interval);
        run.cpuMs[phase] += cpu;
    }
    else if (kind == "scene") // phase, frames presented, seconds, CPU ms over them
    {
        int phase = -1;
        long frames = 0;
        double seconds = 0, cpu = 0;
        if (!(words >> phase >> frames >> seconds >> cpu) || !phaseOk(phase)) return false;
        run.presented[phase] = frames;
        run.seconds[phase] = seconds;
        run.cpuMs[phase] += cpu;
    }
    else if (kind == "file")
    {
        LoadedFile f;
        if (!(words >> f.name >> f.sent >> f.raw >> f.gzip)) return false;
        run.files.push_back(f);
    }
    else if (kind == "screenshots")
    {
        return (bool)(words >> run.screenshots);
    }
    else
    {
        return false;
    }
    return true;
}

// Runs the program once with its records written to a file, and reads them back.
bool RunOnce(Program &p)
{
    std::string out = "/tmp/zephlit-bench-" + std::to_string(getpid()) + ".records";
    std::vector<char *> argv;
    for (std::string &word : p.command)
        argv.push_back(&word[0]);
    argv.push_back(nullptr);
    double started = WallClockMs();
    pid_t child = fork();
    if (child == 0)
    {
        setpgid(0, 0);
        // A Windows program under wine finds the host's files on its drive Z:.
        bool wine = !p.command.empty() && p.command.front().find("wine") != std::string::npos;
        setenv("ZEPHLIT_BENCH_OUT", ((wine ? "Z:" : "") + out).c_str(), 1);
        if (wine) setenv("WINEDEBUG", "-all", 1);
        for (const auto &variable : p.environment)
            setenv(variable.first.c_str(), variable.second.c_str(), 1);
        if (!p.folder.empty() && chdir(p.folder.c_str()) != 0) _exit(125);
        if (!freopen("/dev/null", "w", stdout)) _exit(126);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    if (!WaitWithDeadline(child, status))
    {
        std::fprintf(stderr, "%s did not end within %d s and was stopped\n", p.label.c_str(), runDeadlineS);
        return false;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    {
        std::fprintf(stderr, "%s ended with status %d\n", p.label.c_str(), status);
        return false;
    }
    Run run;
    std::ifstream in(out);
    std::string line;
    while (std::getline(in, line))
        ReadRecord(line, run, started); // the picture fingerprints are the picture check's
    unlink(out.c_str());
    p.runs.push_back(run);
    return true;
}

// A short untimed run of each program before its timed runs: the first start of a program reads
// its files from disk, and under wine loads wine's own.
bool WarmUp(const std::vector<Program *> &programs)
{
    for (Program *p : programs)
    {
        Program warmUp = *p;
        warmUp.environment.push_back({ "ZEPHLIT_BENCH_PHASE_FRAMES", std::to_string(warmUpPhaseFrames) });
        if (!RunOnce(warmUp)) return false;
    }
    return true;
}

// Alternates the programs run after run, every other run in reverse order, so that a slow drift
// of the machine's load weighs on all of them alike.
bool RunAlternately(const std::vector<Program *> &programs, int runs)
{
    for (int run = 0; run < runs; run++)
    {
        std::fprintf(stderr, "run %d of %d\n", run + 1, runs);
        for (size_t i = 0; i < programs.size(); i++)
        {
            Program &p = *programs[run % 2 == 0 ? i : programs.size() - 1 - i];
            if (!RunOnce(p)) return false;
        }
    }
    return true;
}

double Quantile(std::vector<double> v, double q)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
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

struct Spread
{
    double median = 0, low = 0, high = 0;
};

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
        if (ref > 0) ratios.push_back(p.runs[run].CpuPerFrame(phase) / ref);
    }
    return SpreadOf(ratios);
}

struct Pacing
{
    long frames = 0;
    double median = 0, p99 = 0, max = 0, cpuPerFrame = 0;
    long late = 0;
};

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

// What one group's goals line says: each goal with the figure it was judged on.
struct Goals
{
    std::vector<std::string> held, missed, undecided;
    void Judge(bool holds, const std::string &goal, const std::string &figure)
    {
        (holds ? held : missed).push_back(goal + " (" + figure + ")");
    }
    // A ratio measured run by run holds when every run's does and misses when every run's does;
    // when the runs fall on both sides, the noise decides, and the line says so.
    void JudgeSpread(double low, double high, double goal, const std::string &name, const std::string &figure)
    {
        std::vector<std::string> &list = high <= goal ? held : low > goal ? missed : undecided;
        list.push_back(name + " (" + figure + ")");
    }
    void Print(const std::string &group) const
    {
        auto list = [](const std::vector<std::string> &v) {
            std::string s;
            for (const std::string &g : v)
                s += (s.empty() ? "" : "; ") + g;
            return s.empty() ? std::string("none") : s;
        };
        std::printf("goals %s: hold: %s. do not hold: %s.", group.c_str(), list(held).c_str(),
                    list(missed).c_str());
        if (!undecided.empty()) std::printf(" runs on both sides: %s.", list(undecided).c_str());
        std::printf("\n");
    }
};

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

// How far the measured program's p99 lies over the reference's, in the scene where it lies furthest.
double P99Over(const Program &measured, const Program &reference, const std::vector<int> &scenes,
               const char *&worstScene)
{
    double over = 0;
    worstScene = "";
    for (int ph : scenes)
    {
        double here = PacingOf(measured, ph).p99 - PacingOf(reference, ph).p99;
        if (here > over || worstScene[0] == '\0')
        {
            over = here;
            worstScene = sceneNames[ph];
        }
    }
    return over;
}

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

// The program's command line; its path made absolute, as it may run in another folder.
void CommandFor(Program &p, const std::vector<std::string> &prefix, const char *path)
{
    p.command = prefix;
    char *absolute = realpath(path, nullptr);
    p.command.push_back(absolute != nullptr ? absolute : path);
    std::free(absolute);
}

// The game, the same-frame loop and the one-text floor in every scene; the CPU ratio is against
// the same-frame loop, start-up and memory against the floor.
int SceneGroup(const std::string &group, int runs, const std::vector<std::string> &prefix, char **paths)
{
    Program game{ "game", {}, {}, "", {} }, same{ "same-frame", {}, {}, "", {} },
        floor{ "one-text", {}, {}, "", {} };
    CommandFor(game, prefix, paths[0]);
    CommandFor(same, prefix, paths[1]);
    CommandFor(floor, prefix, paths[2]);
    MachineTimes machine = MachineTimes::Now();
    if (!WarmUp({ &game, &same, &floor }) || !RunAlternately({ &game, &same, &floor }, runs)) return 1;
    Worst w = PrintScenes(group, { &game, &same, &floor }, &same,
                          { phaseSplash, phaseMenu, phasePlay, phasePause });

    // Start-up as the median of the runs, memory as the peak of them.
    auto startup = [](const Program &p) {
        std::vector<double> v;
        for (const Run &r : p.runs)
            v.push_back(r.startupMs);
        return Median(v);
    };
    auto peakMemory = [](const Program &p) {
        long peak = 0;
        for (const Run &r : p.runs)
            peak = std::max(peak, r.peakKiB);
        return peak;
    };
    double startGame = startup(game), startSame = startup(same), startFloor = startup(floor);
    long peakGame = peakMemory(game), peakSame = peakMemory(same), peakFloor = peakMemory(floor);
    double startupRatio = startFloor > 0 ? startGame / startFloor : 0;
    std::printf(
        "%-9s start-up to first frame: game %.1f ms, same-frame %.1f ms, one-text %.1f ms (game %.3fx "
        "one-text)\n",
        group.c_str(), startGame, startSame, startFloor, startupRatio);
    std::printf("%-9s peak memory: game %ld KiB, same-frame %ld KiB, one-text %ld KiB (game %+ld KiB)\n",
                group.c_str(), peakGame, peakSame, peakFloor, peakGame - peakFloor);
    PrintMachine(group, machine);

    Goals goals;
    goals.JudgeSpread(w.cpuLowest, w.cpuHighest, cpuGoal,
                      Figure("cpu <= %.2fx same-frame in every scene", cpuGoal), CpuFigure(w));
    goals.Judge(w.medianOff <= medianTolerance, "median interval within 0.1% of 16.667 ms",
                Figure("worst %.3f%% off", w.medianOff * 100));
    goals.Judge(w.p99 <= p99GoalMs, Figure("p99 <= %.1f ms", p99GoalMs), Figure("worst %.3f ms", w.p99));
    goals.Judge(w.max <= lateMs, "no frame over 25 ms", Figure("longest %.3f ms", w.max));
    goals.Judge(startupRatio <= startupGoal, Figure("start-up <= %.1fx one-text", startupGoal),
                Figure("%.3fx", startupRatio));
    goals.Judge(peakGame - peakFloor <= memoryGoalKiB, "memory <= one-text + 8 MiB",
                Figure("%+.0f KiB", (double)(peakGame - peakFloor)));
    goals.Print(group);
    return 0;
}

// A working folder for the recording runs, whose files land there: Assets/ is the repository's.
std::string RecordingFolder()
{
    char folder[] = "/tmp/zephlit-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr) return "";
    char here[4096];
    if (getcwd(here, sizeof here) == nullptr) return "";
    if (symlink((std::string(here) + "/Assets").c_str(), (std::string(folder) + "/Assets").c_str()) != 0)
        return "";
    return folder;
}

// Removes the recordings a run left, and at the end the folder itself.
void ClearFolder(const std::string &folder, bool andFolder)
{
    if (DIR *dir = opendir(folder.c_str()))
    {
        while (dirent *entry = readdir(dir))
        {
            std::string name = entry->d_name;
            if (name.rfind("screenrec", 0) == 0 || name.rfind("screenshot", 0) == 0 ||
                (andFolder && name == "Assets"))
                unlink((folder + "/" + name).c_str());
        }
        closedir(dir);
    }
    if (andFolder) rmdir(folder.c_str());
}

// The largest resident memory in [from, to) milliseconds of the samples taken in the given phases.
long PeakBetween(const std::vector<Sample> &samples, double from, double to)
{
    long peak = 0;
    for (const Sample &s : samples)
        if (s.atMs >= from && s.atMs < to) peak = std::max(peak, s.kib);
    return peak;
}

// The menu and the play scene while Ctrl+F12 records, against the same scenes not recording,
// then one long run whose play and pause make a 60-second recording, for its memory.
int RecordingGroup(const std::string &group, int runs, const std::vector<std::string> &prefix,
                   const char *path)
{
    std::string folder = RecordingFolder();
    if (folder.empty())
    {
        std::fprintf(stderr, "no working folder for the recordings\n");
        return 1;
    }
    Program recording{ "recording", {}, { { "ZEPHLIT_BENCH_RECORD", "1" } }, folder, {} };
    Program plain{ "not record.", {}, {}, folder, {} };
    CommandFor(recording, prefix, path);
    CommandFor(plain, prefix, path);
    MachineTimes machine = MachineTimes::Now();
    bool ran = WarmUp({ &recording, &plain });
    ClearFolder(folder, false);
    for (int run = 0; run < runs && ran; run++)
    {
        ran = RunAlternately({ &recording, &plain }, 1);
        ClearFolder(folder, false);
    }

    Program longRun = recording;
    longRun.runs.clear();
    longRun.environment.push_back({ "ZEPHLIT_BENCH_PHASE_FRAMES", std::to_string(longRunPhaseFrames) });
    longRun.environment.push_back({ "ZEPHLIT_BENCH_RSS", "1" });
    if (ran) std::fprintf(stderr, "the long recording run\n");
    ran = ran && RunOnce(longRun);
    ClearFolder(folder, true);
    if (!ran) return 1;

    Worst w = PrintScenes(group, { &recording, &plain }, &plain, { phaseMenu, phasePlay });

    // The second file starts with the play scene: its first sample marks the recording's start.
    const std::vector<Sample> &samples = longRun.runs.front().resident;
    double start = -1, end = 0;
    for (const Sample &s : samples)
    {
        if (s.phase >= phasePlay && start < 0) start = s.atMs;
        end = std::max(end, s.atMs);
    }
    long settled = PeakBetween(samples, start + settledMs, start + settledMs + windowMs);
    long last = PeakBetween(samples, end - windowMs, end + 1);
    long peak = longRun.runs.front().peakKiB;
    for (const Sample &s : samples)
        peak = std::max(peak, s.kib);
    std::printf(
        "%-9s play and pause recorded for %d frames (%.0f s at 60 fps; %.0f s went by): peak memory %ld "
        "KiB; peak at %.0f-%.0f s %ld KiB, over the last %.0f s %ld KiB (%+ld KiB)\n",
        group.c_str(), 2 * longRunPhaseFrames, 2 * longRunPhaseFrames / 60.0, (end - start) / 1000.0, peak,
        settledMs / 1000, (settledMs + windowMs) / 1000, settled, windowMs / 1000, last, last - settled);
    PrintMachine(group, machine);

    Goals goals;
    goals.Judge(w.p99 <= p99GoalMs, Figure("p99 <= %.1f ms while recording", p99GoalMs),
                Figure("worst %.3f ms", w.p99));
    goals.Judge(w.max <= lateMs, "no frame over 25 ms", Figure("longest %.3f ms", w.max));
    goals.Judge(start >= 0 && last - settled <= flatToleranceKiB, "memory flat over a 60-second recording",
                Figure("%+.0f KiB from its tenth second to its end", (double)(last - settled)));
    goals.Print(group);
    return 0;
}
// The files of one kind a run left in the folder.
int CountFiles(const std::string &folder, const std::string &prefix)
{
    int n = 0;
    if (DIR *dir = opendir(folder.c_str()))
    {
        while (dirent *entry = readdir(dir))
            n += std::string(entry->d_name).rfind(prefix, 0) == 0;
        closedir(dir);
    }
    return n;
}

// The menu and the play scene with ten F12 presses each, against the same scenes without.
int ScreenshotGroup(const std::string &group, int runs, const std::vector<std::string> &prefix,
                    const char *path)
{
    std::string folder = RecordingFolder();
    if (folder.empty())
    {
        std::fprintf(stderr, "no working folder for the screenshots\n");
        return 1;
    }
    Program shooting{ "F12 x10", {}, { { "ZEPHLIT_BENCH_SCREENSHOTS", "1" } }, folder, {} };
    Program plain{ "no F12", {}, {}, folder, {} };
    CommandFor(shooting, prefix, path);
    CommandFor(plain, prefix, path);
    MachineTimes machine = MachineTimes::Now();
    bool ran = WarmUp({ &shooting, &plain });
    ClearFolder(folder, false);
    std::vector<double> saved;
    for (int run = 0; run < runs && ran; run++)
    {
        ran = RunAlternately({ &shooting, &plain }, 1);
        saved.push_back(CountFiles(folder, "screenshot"));
        ClearFolder(folder, false);
    }
    ClearFolder(folder, true);
    if (!ran) return 1;

    Worst w = PrintScenes(group, { &shooting, &plain }, &plain, { phaseMenu, phasePlay });
    const char *p99Scene = "";
    double p99Over = P99Over(shooting, plain, { phaseMenu, phasePlay }, p99Scene);
    Goals goals;
    JudgeScreenshots(goals, group, saved, w, p99Over, p99Scene);
    PrintMachine(group, machine);
    goals.Print(group);
    return 0;
}

// The instructions per frame of each scene, counted by callgrind in 90 frames past the scene's
// first 20 (frames.h): one number per program and scene that does not move with the machine's
// load, for the comparison that the CPU times on a shared machine blur. The two programs run
// side by side, each under its own callgrind with its dumps in a folder of its own.
pid_t StartCallgrind(const char *path, const std::string &folder)
{
    char *absolute = realpath(path, nullptr);
    if (absolute == nullptr) return -1;
    std::vector<std::string> command = { "valgrind", "-q", "--tool=callgrind",
                                         "--callgrind-out-file=" + folder + "/callgrind.out", absolute };
    std::free(absolute);
    std::vector<char *> argv;
    for (std::string &word : command)
        argv.push_back(&word[0]);
    argv.push_back(nullptr);
    pid_t child = fork();
    if (child == 0)
    {
        unsetenv("ZEPHLIT_BENCH_OUT");
        if (!freopen("/dev/null", "w", stdout)) _exit(126);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return child;
}

// Waits for the run, then reads the instructions of each phase's dump and removes the folder.
bool ReadInstructions(pid_t child, const std::string &folder, double perFrame[phaseCount])
{
    int status = 0;
    bool ran =
        child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    for (int ph = 0; ph < phaseCount; ph++)
        perFrame[ph] = 0;
    if (DIR *dir = opendir(folder.c_str()))
    {
        while (dirent *entry = readdir(dir))
        {
            std::string name = entry->d_name;
            if (name.rfind("callgrind.out", 0) != 0) continue;
            std::ifstream in(folder + "/" + name);
            std::string line;
            int phase = -1;
            double total = 0;
            while (std::getline(in, line))
            {
                const std::string trigger = "desc: Trigger: Client Request: phase-", summary = "summary: ";
                if (line.rfind(trigger, 0) == 0) phase = std::atoi(line.c_str() + trigger.size());
                if (line.rfind(summary, 0) == 0) total = std::atof(line.c_str() + summary.size());
            }
            if (ran && phase >= 0 && phase < phaseCount) perFrame[phase] = total / countedFramesPerDump;
            unlink((folder + "/" + name).c_str());
        }
        closedir(dir);
    }
    rmdir(folder.c_str());
    return ran;
}

int InstructionGroup(const std::string &group, char **paths)
{
    char gameFolder[] = "/tmp/zephlit-bench-XXXXXX", sameFolder[] = "/tmp/zephlit-bench-XXXXXX";
    if (mkdtemp(gameFolder) == nullptr || mkdtemp(sameFolder) == nullptr) return 1;
    std::fprintf(stderr, "the game and the same-frame loop under callgrind\n");
    pid_t gameRun = StartCallgrind(paths[0], gameFolder), sameRun = StartCallgrind(paths[1], sameFolder);
    double game[phaseCount], same[phaseCount];
    bool gameRan = ReadInstructions(gameRun, gameFolder, game);
    bool sameRan = ReadInstructions(sameRun, sameFolder, same);
    if (!gameRan || !sameRan)
    {
        std::fprintf(stderr, "a run under callgrind failed\n");
        return 1;
    }

    std::printf("%-9s %-7s %-11s %21s %9s\n", group.c_str(), "scene", "program", "instructions/frame", "x");
    double worst = 0;
    const char *worstScene = "";
    bool counted = true;
    for (int ph = 0; ph < phaseCount; ph++)
    {
        double ratio = same[ph] > 0 ? game[ph] / same[ph] : 0;
        std::printf("%-9s %-7s %-11s %21.0f %9.4f\n", group.c_str(), sceneNames[ph], "game", game[ph], ratio);
        std::printf("%-9s %-7s %-11s %21.0f %9.4f   (game %+.0f a frame)\n", group.c_str(), sceneNames[ph],
                    "same-frame", same[ph], 1.0, game[ph] - same[ph]);
        counted = counted && game[ph] > 0 && same[ph] > 0;
        if (ratio > worst)
        {
            worst = ratio;
            worstScene = sceneNames[ph];
        }
    }
    Goals goals;
    goals.Judge(counted && worst <= cpuGoal,
                Figure("instructions <= %.2fx same-frame in every scene", cpuGoal),
                counted ? Figure("worst %.4fx, %s", worst, worstScene) : std::string("not counted"));
    goals.Print(group);
    return 0;
}

// Reads runs measured elsewhere (bench/browser.py writes them): each begins with "run KEY", KEY
// naming one of the programs, followed by its records, and the whole ends with "end", so that a
// measurement cut short prints no rows.
bool ReadMeasuredRuns(std::istream &in, const std::vector<std::pair<std::string, Program *>> &programs)
{
    Run *run = nullptr;
    std::string line;
    for (int number = 1; std::getline(in, line); number++)
    {
        std::istringstream words(line);
        std::string kind, key;
        words >> kind >> key;
        if (kind == "end")
        {
            for (const auto &program : programs)
                if (program.second->runs.empty())
                {
                    std::fprintf(stderr, "the measured runs have no run of %s\n", program.first.c_str());
                    return false;
                }
            return true;
        }
        if (kind == "run")
        {
            auto found = std::find_if(programs.begin(), programs.end(), [&](const auto &program) {
                return program.first == key;
            });
            if (found != programs.end())
            {
                found->second->runs.emplace_back();
                run = &found->second->runs.back();
                continue;
            }
        }
        else if (run != nullptr && ReadRecord(line, *run, 0))
        {
            continue;
        }
        std::fprintf(stderr, "line %d of the measured runs is not understood: %s\n", number, line.c_str());
        return false;
    }
    std::fprintf(stderr, "the measured runs end early (no \"end\" line): the measuring failed\n");
    return false;
}

std::string Thousands(long n)
{
    std::string digits = std::to_string(n);
    for (int at = (int)digits.size() - 3; at > (n < 0 ? 1 : 0); at -= 3)
        digits.insert(at, ",");
    return digits;
}

std::vector<double> FpsOf(const Program &p, int phase)
{
    std::vector<double> fps;
    for (const Run &run : p.runs)
        fps.push_back(run.Fps(phase));
    return fps;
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

// What one run of the program's page loaded; gives the bytes gzip -9 makes of it all.
long PrintBytes(const std::string &group, const Program &p)
{
    std::vector<LoadedFile> files = p.runs.front().files;
    std::sort(files.begin(), files.end(), [](const LoadedFile &a, const LoadedFile &b) {
        return a.name < b.name;
    });
    long sent = 0, raw = 0, gzip = 0;
    std::string each;
    for (const LoadedFile &f : files)
    {
        sent += f.sent;
        raw += f.raw;
        gzip += f.gzip;
        each += (each.empty() ? "" : ", ") + f.name + " " + Thousands(f.raw) + "/" + Thousands(f.gzip);
    }
    std::printf("%-9s bytes: %s %s transferred; files raw/gzip -9 %s/%s (%s)\n", group.c_str(),
                p.label.c_str(), Thousands(sent).c_str(), Thousands(raw).c_str(), Thousands(gzip).c_str(),
                each.c_str());
    return gzip;
}

// The game's page in headless Chromium against the bare web loop drawing the same frames, from
// the runs bench/browser.py measured, on stdin. The machine line covers the measuring, which
// runs while this waits for its records.
int BrowserGroup(const std::string &group)
{
    MachineTimes machine = MachineTimes::Now();
    Program game{ "game", {}, {}, "", {} }, bare{ "bare loop", {}, {}, "", {} },
        slow{ "slow link", {}, {}, "", {} };
    if (!ReadMeasuredRuns(std::cin, { { "game", &game }, { "bare", &bare }, { "slow", &slow } })) return 1;
    const std::vector<int> scenes = { phaseMenu, phasePlay };
    Worst w = PrintScenes(group, { &game, &bare }, &bare, scenes);
    double lowestFps = 0;
    const char *lowestScene = "";
    PrintFps(group, game, bare, scenes, lowestFps, lowestScene);

    std::vector<double> firstGame, firstBare;
    for (const Run &run : game.runs)
        firstGame.push_back(run.startupMs);
    for (const Run &run : bare.runs)
        firstBare.push_back(run.startupMs);
    Spread first = SpreadOf(firstGame);
    std::printf("%-9s navigation to first frame: game %.0f ms (%.0f-%.0f), bare loop %.0f ms\n",
                group.c_str(), first.median, first.low, first.high, Median(firstBare));
    long gzip = PrintBytes(group, game);
    PrintBytes(group, bare);

    // The game's page once more over a player's slow link, its files served gzip-compressed.
    std::vector<double> firstSlow;
    for (const Run &run : slow.runs)
        firstSlow.push_back(run.startupMs);
    Spread slowFirst = SpreadOf(firstSlow);
    long slowSent = 0;
    for (const LoadedFile &f : slow.runs.front().files)
        slowSent += f.sent;
    std::printf(
        "%-9s slow link (1.6 Mbit/s, 150 ms, no cache, gzip): navigation to first frame: game %.0f ms "
        "(%.0f-%.0f), %s bytes transferred\n",
        group.c_str(), slowFirst.median, slowFirst.low, slowFirst.high, Thousands(slowSent).c_str());
    PrintMachine(group, machine);

    Goals goals;
    goals.Judge(lowestFps >= fpsGoal, "60 fps in menu and play",
                Figure("lowest run %.1f fps, %s", lowestFps, lowestScene));
    goals.Judge(w.p99 <= browserP99GoalMs, Figure("p99 <= %.0f ms", browserP99GoalMs),
                Figure("worst %.3f ms", w.p99));
    goals.Judge(first.median <= firstFrameGoalMs,
                Figure("first frame within %.1f s", firstFrameGoalMs / 1000),
                Figure("median %.0f ms, slowest run %.0f ms", first.median, first.high));
    goals.Judge(slowFirst.median <= firstFrameGoalMs,
                Figure("first frame within %.1f s on the slow link", firstFrameGoalMs / 1000),
                Figure("median %.0f ms, slowest run %.0f ms", slowFirst.median, slowFirst.high));
    goals.Judge(gzip < gzipGoalBytes, Figure("under %ld KB gzip in all", gzipGoalBytes / 1000),
                Thousands(gzip) + " bytes");
    goals.JudgeSpread(w.cpuLowest, w.cpuHighest, browserCpuGoal,
                      Figure("cpu <= %.2fx bare loop in menu and play", browserCpuGoal), CpuFigure(w));
    goals.Print(group);
    return 0;
}

// The game's page with F12 pressed once a second ("web F12") and recording with Ctrl+F12 ("web
// rec."), each against the same scenes without, from the runs bench/browser.py measured.
int BrowserCaptureGroups()
{
    MachineTimes machine = MachineTimes::Now();
    Program plain{ "", {}, {}, "", {} }, shooting{ "F12 x10", {}, {}, "", {} },
        recording{ "recording", {}, {}, "", {} };
    if (!ReadMeasuredRuns(std::cin, { { "plain", &plain }, { "F12", &shooting }, { "record", &recording } }))
        return 1;
    const std::vector<int> scenes = { phaseMenu, phasePlay };
    Program noF12 = plain, notRecording = plain;
    noF12.label = "no F12";
    notRecording.label = "not record.";

    std::string group = "web F12";
    Worst w = PrintScenes(group, { &shooting, &noF12 }, nullptr, scenes);
    double lowestFps = 0;
    const char *lowestScene = "", *p99Scene = "";
    PrintFps(group, shooting, noF12, scenes, lowestFps, lowestScene);
    std::vector<double> saved;
    for (const Run &run : shooting.runs)
        saved.push_back(run.screenshots);
    Goals f12;
    double p99Over = P99Over(shooting, noF12, scenes, p99Scene);
    JudgeScreenshots(f12, group, saved, w, p99Over, p99Scene);
    f12.Print(group);

    group = "web rec.";
    PrintScenes(group, { &recording, &notRecording }, nullptr, scenes);
    PrintFps(group, recording, notRecording, scenes, lowestFps, lowestScene);
    p99Over = P99Over(recording, notRecording, scenes, p99Scene);
    Goals rec;
    rec.Judge(p99Over <= screenshotP99ToleranceMs, "p99 within 1 ms of not record. in menu and play",
              Figure("worst %+.3f ms, %s", p99Over, p99Scene));
    rec.Judge(lowestFps >= fpsGoal, "60 fps while recording", Figure("lowest run %.1f fps", lowestFps));
    rec.Print(group);
    PrintMachine("web capt.", machine);
    return 0;
}
} // namespace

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
    if (what == "browser" && argc == first + 1) return BrowserGroup(what);
    if (what == "browser-captures" && argc == first + 1) return BrowserCaptureGroups();
    if (what == "instructions" && argc == first + 3) return InstructionGroup("instr.", argv + first + 1);
    if (what == "recording" && runs > 0 && argc == first + 3)
        return RecordingGroup(what, runs, prefix, argv[first + 2]);
    if (what == "screenshots" && runs > 0 && argc == first + 3)
        return ScreenshotGroup(prefix.empty() ? "F12" : "wine F12", runs, prefix, argv[first + 2]);
    if (what != "recording" && what != "instructions" && runs > 0 && argc == first + 5)
        return SceneGroup(what, runs, prefix, argv + first + 2);
    std::fprintf(stderr,
                 "usage: zephlit_bench [PREFIX=CMD] header | recording RUNS GAME | screenshots RUNS "
                 "GAME | instructions GAME SAME | browser | browser-captures | GROUP RUNS GAME SAME FLOOR\n");
    return 2;
}
