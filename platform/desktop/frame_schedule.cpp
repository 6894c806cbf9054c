#include "platform/desktop/frame_schedule.h"

#include "platform/steady_clock.h"

static const long long nanosecondsPerSecond = 1000000000LL;

FrameSchedule::FrameSchedule(int framesPerSecond, int catchUpFrames, Clock clock, Sleep sleep)
    : framesPerSecond(framesPerSecond), catchUpFrames(catchUpFrames),
      clock(clock ? clock : SteadyNanoseconds), sleep(sleep ? sleep : SleepUntil)
{}

// Counted from the start in whole frames, so that a frame time of no whole number of nanoseconds
// (16 666 666.7 at 60) does not round into a drift.
long long FrameSchedule::Deadline(long long n) const
{
    return start + n * nanosecondsPerSecond / framesPerSecond;
}

long long FrameSchedule::AwaitNextFrame()
{
    long long now = clock();
    if (started && now <= Deadline(frame + 1 + catchUpFrames))
    {
        frame++;
        long long deadline = Deadline(frame);
        if (now < deadline) sleep(deadline);
        return deadline;
    }
    if (started) restarts++;
    started = true;
    start = now;
    frame = 0;
    return start;
}
