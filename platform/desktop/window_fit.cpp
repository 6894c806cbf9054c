/*
 * Works out a window's box in three steps, each relying on the one before: a scale, the size it
 * gives, then a position that fits that size. Nothing is kept between calls.
 */
#include "platform/desktop/window_fit.h"

#include <algorithm>
#include <cmath>

WindowBox FitWindow(const FitInputs &in)
{
    int roomWidth = in.work.width - in.left - in.right, roomHeight = in.work.height - in.top - in.bottom;
    bool knownRoom = roomWidth > 0 && roomHeight > 0;
    float scale = in.unitsPerPixel;
    // The smallest ratio wins, for both axes: a 1200x900 frame at 1.5 in a 1600x860 room gets
    // 860/900, so 1147x860.
    if (knownRoom)
        scale = std::min({ scale, (float)roomWidth / in.frameWidth, (float)roomHeight / in.frameHeight });

    WindowBox place{ 0, 0, std::max(1, (int)std::lround(in.frameWidth * scale)),
                     std::max(1, (int)std::lround(in.frameHeight * scale)) };
    if (in.positioned)
    {
        place.x = in.window.x;
        place.y = in.window.y;
    }
    if (!knownRoom) return place;
    place.width = std::min(place.width, roomWidth);
    place.height = std::min(place.height, roomHeight);
    if (!in.positioned) return place;
    // Centred when first shown at another size than raylib made it, as raylib centres it.
    if (in.firstPlace && (place.width != in.window.width || place.height != in.window.height))
    {
        place.x = in.work.x + in.left + (roomWidth - place.width) / 2;
        place.y = in.work.y + in.top + (roomHeight - place.height) / 2;
    }
    // The size was capped to the room above, so the upper bound here cannot fall below the lower
    // one.
    place.x =
        std::max(in.work.x + in.left, std::min(place.x, in.work.x + in.work.width - in.right - place.width));
    place.y = std::max(in.work.y + in.top,
                       std::min(place.y, in.work.y + in.work.height - in.bottom - place.height));
    return place;
}

WindowBox WorkAreaInPoints(WindowBox area, float scaleX, float scaleY)
{
    // Written as a negation so that NaN scales are turned away along with zero and negative ones.
    if (!(scaleX > 0.0f && scaleY > 0.0f)) return area;
    return WindowBox{ 0, 0, (int)(area.width / scaleX), (int)(area.height / scaleY) };
}
