/*
 * Reads the process's clocks, CPU time and memory from Linux, bringing times to milliseconds as
 * doubles and memory to KiB.
 */
#include "process.h"

#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <unistd.h>

static double Milliseconds(clockid_t clock)
{
    timespec t;
    clock_gettime(clock, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

double MonotonicMs()
{
    return Milliseconds(CLOCK_MONOTONIC);
}

double WallClockMs()
{
    return Milliseconds(CLOCK_REALTIME);
}

double ProcessCpuMs()
{
    rusage u;
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 +
           (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

long ResidentKiB()
{
    long pages = 0, residentPages = 0;
    FILE *statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr) return 0;
    if (std::fscanf(statm, "%ld %ld", &pages, &residentPages) != 2) residentPages = 0;
    std::fclose(statm);
    // statm counts pages, so 500 resident pages of 4096 bytes give 500 * 4 = 2000 KiB.
    return residentPages * (sysconf(_SC_PAGESIZE) / 1024);
}

long PeakResidentKiB()
{
    rusage u;
    getrusage(RUSAGE_SELF, &u);
    // Linux already gives ru_maxrss in KiB, so it needs no scaling.
    return u.ru_maxrss;
}
