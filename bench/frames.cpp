#include "frames.h"

#include "process.h"

#include <raylib.h>
#include <rlgl.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_ZERO_STATS                                                                                 \
    do                                                                                                       \
    {                                                                                                        \
    } while (0)
#define CALLGRIND_DUMP_STATS_AT(name)                                                                        \
    do                                                                                                       \
    {                                                                                                        \
    } while (0)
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
    double swapIntervalMs; // between the calls of EndDrawing, where each frame's swap begins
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
double lastWall = -1, lastCpu = 0, lastSwap = -1;
double firstFrameAt = 0, firstFrameSteady = 0; // by the wall clock, and by the steady one
Phase lastPhase = phaseSplash;
int framesInPhase = 0;

void WriteRecords()
{
    const char *path = std::getenv("ZEPHLIT_BENCH_OUT");
    if (path == nullptr) return;
    FILE *out = std::fopen(path, "w");
    if (out == nullptr) return;
    std::fprintf(out, "first-frame %.3f\npeak-rss-kib %ld\n", firstFrameAt, PeakResidentKiB());
    for (const Record &r : records)
        std::fprintf(out, "frame %d %.4f %.4f %.4f\n", r.phase, r.intervalMs, r.cpuMs, r.swapIntervalMs);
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

// With ZEPHLIT_BENCH_PLAIN_SLEEP set, a bare loop waits as raylib's own loop would without its
// busy wait: raylib's target frame rate off, and after each frame a sleep for what is left of the
// frame time since the last frame ended, relative, so that each sleep's overshoot adds up. The
// sleep comes after the poll rather than before it: the same work and the same waits.
const bool plainSleep = std::getenv("ZEPHLIT_BENCH_PLAIN_SLEEP") != nullptr;
const double plainSleepFrameMs = 1000.0 / 60.0;
double plainSleepLastEnd = -1;

void SleepOutTheFrame()
{
    if (plainSleepLastEnd < 0) SetTargetFPS(0);
    double left = plainSleepLastEnd < 0 ? 0 : plainSleepFrameMs - (MonotonicMs() - plainSleepLastEnd);
    if (left > 0)
    {
        timespec rest{ (time_t)(left / 1000), (long)(std::fmod(left, 1000.0) * 1e6) };
        while (nanosleep(&rest, &rest) == -1)
        {}
    }
    plainSleepLastEnd = MonotonicMs();
}
const bool sampleResident = std::getenv("ZEPHLIT_BENCH_RSS") != nullptr;

} // namespace

extern "C" void __wrap_EndDrawing(void)
{
    Phase phase = CurrentPhase ? CurrentPhase() : phaseSplash;
    if (fingerprinting) pictures.push_back(Fingerprint());
    double swap = MonotonicMs(), swapInterval = lastSwap < 0 ? 0 : swap - lastSwap;
    lastSwap = swap;
    __real_EndDrawing();
    if (plainSleep) SleepOutTheFrame();
    double wall = MonotonicMs(), cpu = ProcessCpuMs();
    if (lastWall < 0)
    {
        firstFrameAt = WallClockMs();
        firstFrameSteady = wall;
        std::atexit(WriteRecords);
    }
    else
    {
        records.push_back(Record{ phase, wall - lastWall, cpu - lastCpu, swapInterval });
        if (sampleResident && records.size() % framesPerResidentSample == 0)
            resident.push_back(Resident{ phase, wall - firstFrameSteady, ResidentKiB() });
    }
    lastWall = wall;
    lastCpu = cpu;
    framesInPhase = phase == lastPhase ? framesInPhase + 1 : 1;
    lastPhase = phase;
    if (framesInPhase == countFromFrame) CALLGRIND_ZERO_STATS;
    if (framesInPhase == countFromFrame + countedFrames) CALLGRIND_DUMP_STATS_AT(dumpNames[phase]);
    if (AfterPoll) AfterPoll(phase, framesInPhase);
}
