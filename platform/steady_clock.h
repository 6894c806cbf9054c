#pragma once

#define ZEPHLIT_HEADER_ROOM ZEPHLIT_ROOM_PLATFORM
#include "rooms/room.h"

// The clock the desktop's frames are scheduled on (platform/desktop/frame_schedule.h): steady, in
// nanoseconds from a point of the system's own. SleepUntil returns once that clock has reached
// `deadline` (at once when it has), late only by the system's sleep slack, and spends no CPU
// meanwhile: an absolute wait, so what one sleep overshoots is not added to the next. The
// browser, whose frames wait for its animation frames, has none.
long long SteadyNanoseconds();
void SleepUntil(long long deadline);
