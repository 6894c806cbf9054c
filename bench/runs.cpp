#include "runs.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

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
    else if (kind == "frame") // phase, interval and, where measured per frame, CPU ms and swap interval
    {
        int phase = -1;
        double interval = 0, cpu = 0, swapInterval = 0;
        if (!(words >> phase >> interval) || !phaseOk(phase)) return false;
        words >> cpu;
        if (words >> swapInterval) run.swapped[phase].push_back(swapInterval);
        run.intervals[phase].push_back(interval);
        run.cpuMs[phase] += cpu;
    }
    else if (kind == "shown") // phase, interval between frames as the X server received them
    {
        int phase = -1;
        double interval = 0;
        if (!(words >> phase >> interval) || !phaseOk(phase)) return false;
        run.shown[phase].push_back(interval);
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
        words >> f.brotli; // where measured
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
        bool wine = std::any_of(p.command.begin(), p.command.end(), [](const std::string &word) {
            return word.size() >= 4 && word.compare(word.size() - 4, 4, "wine") == 0;
        });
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

// The program's command line; its path made absolute, as it may run in another folder.
void CommandFor(Program &p, const std::vector<std::string> &prefix, const char *path)
{
    p.command = prefix;
    char *absolute = realpath(path, nullptr);
    p.command.push_back(absolute != nullptr ? absolute : path);
    std::free(absolute);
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
