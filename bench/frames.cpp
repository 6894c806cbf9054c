#include "frames.h"

#include <raylib.h>
#include <rlgl.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_DUMP_STATS_AT(name)
#endif

extern "C" void __real_EndDrawing(void);

static int PhaseFramesAsked()
{
    const char *asked = std::getenv("ZEPHLIT_BENCH_PHASE_FRAMES");
    int frames = asked != nullptr ? std::atoi(asked) : 0;
    return frames > 0 ? frames : 200;
}

const int benchFramesPerPhase = PhaseFramesAsked();

Phase (*CurrentPhase)() = nullptr;
void (*AfterPoll)(Phase phase, int framesInPhase) = nullptr;

namespace
{
struct Record
{
    int phase;
    double intervalMs;
    double cpuMs;
};

std::vector<Record> records;
std::vector<unsigned long long> pictures; // fingerprint of every frame, when asked for
struct Resident
{
    int phase;
    double atMs;
    long kib;
};
std::vector<Resident> resident; // once a second, when asked for
const int framesPerResidentSample = 60;
double lastWall = -1, lastCpu = 0, firstFrameAt = 0;
Phase lastPhase = phaseSplash;
int framesInPhase = 0;

double Monotonic()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

double CpuMs()
{
    rusage u;
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 +
           (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

void WriteRecords()
{
    const char *path = std::getenv("ZEPHLIT_BENCH_OUT");
    if (path == nullptr) return;
    FILE *out = std::fopen(path, "w");
    if (out == nullptr) return;
    rusage u;
    getrusage(RUSAGE_SELF, &u);
    std::fprintf(out, "first-frame %.3f\npeak-rss-kib %ld\n", firstFrameAt, u.ru_maxrss);
    for (const Record &r : records)
        std::fprintf(out, "frame %d %.4f %.4f\n", r.phase, r.intervalMs, r.cpuMs);
    for (const Resident &r : resident)
        std::fprintf(out, "rss %d %.1f %ld\n", r.phase, r.atMs, r.kib);
    for (unsigned long long p : pictures)
        std::fprintf(out, "picture %016llx\n", p);
    std::fclose(out);
}
// FNV-1a over the frame as drawn, before it is presented. Reading the pixels back costs far more
// than a frame, so only the picture check asks for it, never a timed run.
unsigned long long Fingerprint()
{
    rlDrawRenderBatchActive();
    int width = GetRenderWidth(), height = GetRenderHeight();
    unsigned char *pixels = rlReadScreenPixels(width, height);
    unsigned long long hash = 14695981039346656037ull;
    for (long i = 0; i < 4L * width * height; i++)
        hash = (hash ^ pixels[i]) * 1099511628211ull;
    RL_FREE(pixels);
    return (hash ^ (unsigned long long)width) * 1099511628211ull ^ (unsigned long long)height;
}

// Under callgrind the instructions of frames 21 to 110 of each phase go into a dump of their own,
// named after the phase: past the first frames, for which the GL driver still compiles shaders,
// and within the splash's 120.
const int countFromFrame = 20, countedFrames = 90;
const char *const dumpNames[phaseCount] = { "phase-0", "phase-1", "phase-2", "phase-3" };

const bool fingerprinting = std::getenv("ZEPHLIT_BENCH_PICTURES") != nullptr;
const bool sampleResident = std::getenv("ZEPHLIT_BENCH_RSS") != nullptr;

long ResidentKiB()
{
    long pages = 0, residentPages = 0;
    FILE *statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr) return 0;
    if (std::fscanf(statm, "%ld %ld", &pages, &residentPages) != 2) residentPages = 0;
    std::fclose(statm);
    return residentPages * (sysconf(_SC_PAGESIZE) / 1024);
}
} // namespace

extern "C" void __wrap_EndDrawing(void)
{
    Phase phase = CurrentPhase ? CurrentPhase() : phaseSplash;
    if (fingerprinting) pictures.push_back(Fingerprint());
    __real_EndDrawing();
    double wall = Monotonic(), cpu = CpuMs();
    if (lastWall < 0)
    {
        firstFrameAt = wall;
        std::atexit(WriteRecords);
    }
    else
    {
        records.push_back(Record{ phase, wall - lastWall, cpu - lastCpu });
        if (sampleResident && records.size() % framesPerResidentSample == 0)
            resident.push_back(Resident{ phase, wall - firstFrameAt, ResidentKiB() });
    }
    lastWall = wall;
    lastCpu = cpu;
    framesInPhase = phase == lastPhase ? framesInPhase + 1 : 1;
    lastPhase = phase;
    if (framesInPhase == countFromFrame) CALLGRIND_ZERO_STATS;
    if (framesInPhase == countFromFrame + countedFrames) CALLGRIND_DUMP_STATS_AT(dumpNames[phase]);
    if (AfterPoll) AfterPoll(phase, framesInPhase);
}
