#pragma once

// What the play scene's frames show, read from their pixels.

#include "harness.h"

#include <gtest/gtest.h>

const int noBird = -1;

// Top row of the bird's square in this frame, or noBird; the square spans x 20..59.
inline int BirdTop(Frame &f)
{
    Box bird = f.Find(RgbOf(DARKGREEN), Box{ 15, 0, 64, 899 });
    if (bird.Empty()) return noBird;
    EXPECT_EQ(bird.left, 20);
    EXPECT_EQ(bird.right, 59);
    EXPECT_EQ(bird.bottom - bird.top, 39);
    return bird.top;
}

// The pause box's top-left corner shows.
inline bool Paused(Frame &f)
{
    return f.Pixel(420, 390) == RgbOf(DARKBROWN);
}
