#include "goals.h"
#include "groups.h"
#include "runs.h"
#include "statistics.h"
#include "table.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// The long recording run: so many frames per phase that play and pause, recorded into one file,
// make a 60-second recording; memory is flat when its peak over the recording's last ten seconds
// is no higher than over the ten seconds from its tenth on (a frame being read back or encoded
// comes and goes, a leak stays).
const int longRunPhaseFrames = 1800;
const double settledMs = 10000.0, windowMs = 10000.0;
const long flatToleranceKiB = 1024;

// Frames in each phase's callgrind dump (frames.cpp).
const int countedFramesPerDump = 90;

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

} // namespace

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
