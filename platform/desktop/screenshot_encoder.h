#pragma once

#define ZEPHLIT_HEADER_ROOM ZEPHLIT_ROOM_PLATFORM
#include "rooms/room.h"

// Screenshots encoded as PNG files on a thread of their own, so that the frame a screenshot is
// asked in only reads its pixels back. Screenshots are encoded and reported in the order they
// came; the frames waiting are bounded, and a screenshot past that is refused.

#include "platform/screenshots.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class ScreenshotEncoder
{
public:
    ScreenshotEncoder() = default;
    ~ScreenshotEncoder();
    ScreenshotEncoder(const ScreenshotEncoder &) = delete;
    ScreenshotEncoder &operator=(const ScreenshotEncoder &) = delete;

    // Takes the screenshot over, or returns false, leaving it as it is, while the ones before
    // fill all the room there is.
    bool Add(Screenshot &shot);

    // The screenshots finished since the last call, in the order they were added.
    std::vector<ScreenshotOutcome> Finished();

    // Waits until every screenshot added is finished.
    void Wait();

private:
    void Run();

    std::mutex lock;
    std::condition_variable wake, idle;
    std::deque<Screenshot> queue;
    std::vector<ScreenshotOutcome> finished;
    bool busy = false; // a screenshot is being written
    bool stopping = false;
    std::thread worker;
};
