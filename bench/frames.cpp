#include "frames.h"

#include <raylib.h>
#include <rlgl.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sys/resource.h>
#include <vector>

extern "C" void __real_EndDrawing(void);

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

const bool fingerprinting = std::getenv("ZEPHLIT_BENCH_PICTURES") != nullptr;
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
    }
    lastWall = wall;
    lastCpu = cpu;
    framesInPhase = phase == lastPhase ? framesInPhase + 1 : 1;
    lastPhase = phase;
    if (AfterPoll) AfterPoll(phase, framesInPhase);
}
