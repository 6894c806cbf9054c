// The desktop's frame schedule against the real clock and the platform's real sleep. What the
// test asserts is the schedule's own account, never how long one run took: the deadlines it gives,
// the sleeps it asks for, and that none returns before its deadline. A busy machine may wake the
// test late at any point; the schedule's answer to a late frame is what is judged.

#include "platform/desktop/frame_schedule.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
const int framesPerSecond = 200; // 5 ms frames: the test runs in a fraction of a second
const long long frameNs = 1000000000LL / framesPerSecond;
const int catchUpFrames = 4;

// What the schedule saw and asked for, frame by frame.
struct Seen
{
    long long clockAtCall = -1;
    long long sleptUntil = -1; // -1: ran at once
};
std::vector<Seen> seen;

long long RecordedClock()
{
    long long now = SteadyNanoseconds();
    seen.push_back(Seen{ now, -1 });
    return now;
}
void RecordedSleep(long long deadline)
{
    seen.back().sleptUntil = deadline;
    SleepUntil(deadline);
}

// Stands for a frame whose work took this long.
void Stall(long long ns)
{
    SleepUntil(SteadyNanoseconds() + ns);
}

struct Frame
{
    long long deadline;
    long long clockAtCall;
    long long sleptUntil;
    long long returnedAt;
};

std::vector<Frame> RunFrames(FrameSchedule &schedule, int frames, long long stallBeforeFrame = -1,
                             long long stallNs = 0)
{
    std::vector<Frame> run;
    for (int i = 0; i < frames; i++)
    {
        if (i == stallBeforeFrame) Stall(stallNs);
        seen.clear();
        long long deadline = schedule.AwaitNextFrame();
        long long returnedAt = SteadyNanoseconds();
        run.push_back(Frame{ deadline, seen.at(0).clockAtCall, seen.at(0).sleptUntil, returnedAt });
    }
    return run;
}

// Whether the schedule kept to itself over a run: a frame asked for more than the catch-up
// frames after its deadline starts the schedule afresh, due when asked for; every other frame is
// due one frame time after the one before (counted from the schedule's start, so no rounding adds
// up), sleeps until exactly that deadline when it is not yet due, which leaves only the system's
// own slack past it, and runs at once when it is. None returns before it is due. Judged on the
// clock as the schedule read it, so a machine that wakes the test late only changes which case a
// frame falls in. Returns the frames that started the schedule afresh.
std::vector<size_t> ExpectKeptToTheSchedule(const std::vector<Frame> &run, int catchUp)
{
    std::vector<size_t> restarts;
    long long start = run.at(0).clockAtCall;
    long long sinceStart = 0;
    for (size_t i = 0; i < run.size(); i++)
    {
        const Frame &f = run[i];
        long long due = start + (sinceStart + 1) * frameNs;
        bool afresh = i == 0 || f.clockAtCall > due + catchUp * frameNs;
        if (afresh)
        {
            if (i > 0) restarts.push_back(i);
            start = f.clockAtCall;
            sinceStart = 0;
            due = start;
        }
        else
            sinceStart++;
        EXPECT_NEAR(f.deadline, due, 1) << "frame " << i;
        EXPECT_GE(f.returnedAt, f.deadline) << "frame " << i << " shown before it was due";
        if (f.clockAtCall < f.deadline)
            EXPECT_EQ(f.sleptUntil, f.deadline) << "frame " << i << " did not wait for its own deadline";
        else
            EXPECT_EQ(f.sleptUntil, -1) << "frame " << i << " waited, already due";
    }
    return restarts;
}
} // namespace

TEST(FrameSchedule, FramesWaitForTheirOwnDeadlines)
{
    FrameSchedule schedule(framesPerSecond, catchUpFrames, RecordedClock, RecordedSleep);
    std::vector<Frame> run = RunFrames(schedule, 40);
    std::vector<size_t> restarts = ExpectKeptToTheSchedule(run, catchUpFrames);
    EXPECT_EQ(schedule.Restarts(), (int)restarts.size());
}

// A frame late by half a frame time runs at once; the frames after it keep their deadlines
// rather than being put back by its lateness. The schedule here catches up on any lateness a busy
// machine could add, so that it does not start afresh.
TEST(FrameSchedule, ALateFrameLeavesTheNextOnesOnTheirDeadlines)
{
    const int catchUpAnything = 1000;
    FrameSchedule schedule(framesPerSecond, catchUpAnything, RecordedClock, RecordedSleep);
    const int late = 10;
    std::vector<Frame> run = RunFrames(schedule, 30, late, frameNs * 3 / 2);
    EXPECT_TRUE(ExpectKeptToTheSchedule(run, catchUpAnything).empty());
    EXPECT_EQ(run[late].deadline, run[0].deadline + late * frameNs);
    EXPECT_EQ(run[late].sleptUntil, -1) << "the stall did not make the frame late";
    EXPECT_EQ(schedule.Restarts(), 0);
}

// A stall of many frames starts the schedule afresh: the frame after it is due at once, and the
// ones after that a frame time apart from it; none is run at once to make up for the stall.
TEST(FrameSchedule, ALongStallStartsTheScheduleAfresh)
{
    FrameSchedule schedule(framesPerSecond, catchUpFrames, RecordedClock, RecordedSleep);
    const int stalled = 10;
    std::vector<Frame> run = RunFrames(schedule, 30, stalled, frameNs * (catchUpFrames + 6));
    std::vector<size_t> restarts = ExpectKeptToTheSchedule(run, catchUpFrames);
    EXPECT_NE(std::find(restarts.begin(), restarts.end(), (size_t)stalled), restarts.end());
    EXPECT_EQ(run[stalled].deadline, run[stalled].clockAtCall)
        << "the frame after the stall is due when asked for";
    EXPECT_EQ(schedule.Restarts(), (int)restarts.size());
}

// The platform's sleep itself: never back before its deadline, also for one already past.
TEST(FrameSchedule, SleepUntilNeverEndsEarly)
{
    for (long long ahead : { -frameNs, 0LL, 1000LL, frameNs / 10, frameNs })
    {
        long long deadline = SteadyNanoseconds() + ahead;
        SleepUntil(deadline);
        EXPECT_GE(SteadyNanoseconds(), deadline) << ahead << " ns ahead";
    }
}
