// The desktop's frame clock on Linux: the monotonic clock, and a sleep until an absolute time on
// it, which the kernel ends as soon as that time has come (its timer slack, 50 us by default).

#include "platform/steady_clock.h"

#include <cerrno>
#include <ctime>

static const long long nanosecondsPerSecond = 1000000000LL;

long long SteadyNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * nanosecondsPerSecond + now.tv_nsec;
}

void SleepUntil(long long deadline)
{
    timespec until{};
    until.tv_sec = deadline / nanosecondsPerSecond;
    until.tv_nsec = deadline % nanosecondsPerSecond;
    // A signal (the end requests' handlers) cuts the sleep short; the deadline stays the same.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR)
    {}
}
