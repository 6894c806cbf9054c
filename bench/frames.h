#pragma once

// Frame observer shared by the benchmarked game and the bare loop. The link wraps EndDrawing:
// after each real EndDrawing (present, wait, poll) it records the time since the previous
// frame and the process's CPU time, under the phase the program reports, and the time since the
// previous EndDrawing began, where each frame's swap begins. The records go to the
// file named by ZEPHLIT_BENCH_OUT when the program ends. With ZEPHLIT_BENCH_PICTURES set it also
// records a fingerprint of every frame's pixels (slow: for the picture check, not for timing).

enum Phase
{
    phaseSplash = 0,
    phaseMenu = 1,
    phasePlay = 2,
    phasePause = 3,
    phaseCount = 4,
};

// Frames per phase in one run, 200 unless ZEPHLIT_BENCH_PHASE_FRAMES says otherwise (the long
// recording run); the splash always has its 120. With ZEPHLIT_BENCH_RSS set the observer also
// records the resident memory once a second. Under callgrind it dumps the instruction counts of
// 90 frames of each phase, past its first 20, as "phase-N".
extern const int benchFramesPerPhase;

// Set by each program: the phase of the frame just drawn, and what to do after its poll.
extern Phase (*CurrentPhase)();
extern void (*AfterPoll)(Phase phase, int framesInPhase);
