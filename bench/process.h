#pragma once

// What the frame observer reads about its own process. The benchmark runs on Linux and, built
// for Windows, under wine; each has its own way to tell, in process_posix.cpp and
// process_windows.cpp.

// A steady clock for frame intervals, in milliseconds.
double MonotonicMs();
// The wall clock in milliseconds since 1970, which the benchmark's runner shares with the
// program even through wine, for the time to the first frame.
double WallClockMs();
// CPU time of all the process's threads, in milliseconds.
double ProcessCpuMs();
// Resident memory now and at its peak, in KiB; 0 where unknown.
long ResidentKiB();
long PeakResidentKiB();
