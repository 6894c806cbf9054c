// The desktop's frame clock on Windows: the performance counter, and a waitable timer set for
// the time left to the deadline each time, so that what one wait overshoots is not carried into
// the next. Windows 10 (1803) and later have high-resolution timers, which end within a fraction
// of a millisecond; elsewhere (older systems, wine) an ordinary timer is used with the system's
// timer at 1 ms, which raylib already asks for when the window opens.

#include "platform/steady_clock.h"

#include <windows.h>

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

static const long long nanosecondsPerSecond = 1000000000LL;
static const long long nanosecondsPerTimerTick = 100; // waitable timers count in 100 ns

long long SteadyNanoseconds()
{
    static const long long ticksPerSecond = [] {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        return (long long)frequency.QuadPart;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    // In two parts: the counter times 10^9 would overflow after a few days of uptime.
    long long ticks = now.QuadPart;
    return ticks / ticksPerSecond * nanosecondsPerSecond +
           ticks % ticksPerSecond * nanosecondsPerSecond / ticksPerSecond;
}

static HANDLE FrameTimer()
{
    HANDLE timer =
        CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
    if (timer == nullptr) timer = CreateWaitableTimerW(nullptr, FALSE, nullptr);
    return timer;
}

void SleepUntil(long long deadline)
{
    // Only the game's loop waits here, on the one thread; the timer lasts as long as the process.
    static const HANDLE timer = FrameTimer();
    for (;;)
    {
        long long left = deadline - SteadyNanoseconds();
        if (left <= 0) return;
        // Negative: a time relative to now. Rounded up, so that the wait never ends before the deadline.
        LARGE_INTEGER due;
        due.QuadPart = -((left + nanosecondsPerTimerTick - 1) / nanosecondsPerTimerTick);
        if (timer != nullptr && SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE))
            WaitForSingleObject(timer, INFINITE);
        else
            Sleep((DWORD)((left + nanosecondsPerSecond / 1000 - 1) / (nanosecondsPerSecond / 1000)));
    }
}
