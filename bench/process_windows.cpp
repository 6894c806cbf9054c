/*
 * Reads the same clocks, CPU time and memory figures through the Windows API, where times come as
 * counter ticks or FILETIMEs and memory as bytes.
 */
#include "process.h"

#include <windows.h>

// After windows.h, whose types it uses.
#include <psapi.h>

static double Milliseconds(FILETIME t)
{
    ULARGE_INTEGER ticks; // of 100 ns
    ticks.LowPart = t.dwLowDateTime;
    ticks.HighPart = t.dwHighDateTime;
    // 10000 ticks make a millisecond, so 25000 ticks give 2.5.
    return ticks.QuadPart / 10000.0;
}

double MonotonicMs()
{
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return now.QuadPart * 1000.0 / frequency.QuadPart;
}

double WallClockMs()
{
    // From 1601 on; the runner counts from 1970.
    const double from1601To1970Ms = 11644473600000.0;
    FILETIME now;
    GetSystemTimePreciseAsFileTime(&now);
    return Milliseconds(now) - from1601To1970Ms;
}

double ProcessCpuMs()
{
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
    // These two FILETIMEs hold durations, not dates, so they add up without the 1601 offset.
    return Milliseconds(kernel) + Milliseconds(user);
}

static PROCESS_MEMORY_COUNTERS Memory()
{
    PROCESS_MEMORY_COUNTERS m = {};
    // The call needs the size set beforehand; if it fails, the zeroed fields read as 0 KiB.
    m.cb = sizeof m;
    GetProcessMemoryInfo(GetCurrentProcess(), &m, sizeof m);
    return m;
}

long ResidentKiB()
{
    return (long)(Memory().WorkingSetSize / 1024);
}

long PeakResidentKiB()
{
    return (long)(Memory().PeakWorkingSetSize / 1024);
}
