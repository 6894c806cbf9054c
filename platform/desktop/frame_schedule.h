#pragma once

#define ZEPHLIT_HEADER_ROOM ZEPHLIT_ROOM_PLATFORM
#include "rooms/room.h"

// The desktop's frames on a fixed schedule: frame n is due at the schedule's start plus n times
// the frame time, on a steady clock, and each frame waits for its own deadline, so a sleep that
// ends late does not move the frames after it. A frame that comes later than its deadline runs
// at once and the next keep theirs; one more than a few frames late (the machine suspended, the
// window dragged, a stall) starts the schedule afresh from that frame rather than hurrying the
// missed frames through to catch up, as the browser's frame clock does.
class FrameSchedule
{
public:
    // The clock and the sleep are the platform's (platform/platform.h) unless given.
    using Clock = long long (*)();
    using Sleep = void (*)(long long deadline);

    FrameSchedule(int framesPerSecond, int catchUpFrames, Clock clock = nullptr, Sleep sleep = nullptr);

    // Waits until the next frame is due and returns its deadline. The first frame, and the first
    // after a restart, is due when asked for.
    long long AwaitNextFrame();

    // How often the schedule has started afresh after a late frame.
    int Restarts() const { return restarts; }

private:
    long long Deadline(long long frame) const;

    int framesPerSecond;
    int catchUpFrames;
    Clock clock;
    Sleep sleep;
    bool started = false;
    long long start = 0;
    long long frame = 0; // of the last deadline, counted from start
    int restarts = 0;
};
