/*
 * Fits the game's frame into a window of another shape and converts positions both ways.
 * PictureInWindow gives the rectangle the scaling works against; the ShownFrame overloads add the
 * step between window units and pixels, and skip the scaling when the frame has the window's own
 * size.
 */
#include "platform/desktop/letterbox.h"

#include <algorithm>
#include <cmath>

Rectangle PictureInWindow(int windowWidth, int windowHeight, int frameWidth, int frameHeight)
{
    // The smaller ratio keeps the whole frame in view: 800x450 in 1000x1000 scales by 1.25 to
    // 1000x563 at y 218, the odd spare row going below.
    float scale = std::min((float)windowWidth / frameWidth, (float)windowHeight / frameHeight);
    float width = std::round(frameWidth * scale), height = std::round(frameHeight * scale);
    return Rectangle{ std::floor((windowWidth - width) / 2), std::floor((windowHeight - height) / 2), width,
                      height };
}

bool BarsBeside(Rectangle picture, int windowWidth, int windowHeight)
{
    return picture.x > 0 || picture.y > 0 || picture.width < windowWidth || picture.height < windowHeight;
}

// Not clamped: a point on a bar gives a negative pixel or one at or past the frame's size.
Vector2 GamePixelAt(Vector2 windowPoint, Rectangle picture, int frameWidth, int frameHeight)
{
    // The copy into the window samples the frame at each window pixel's centre.
    return Vector2{ std::floor((std::floor(windowPoint.x) + 0.5f - picture.x) * frameWidth / picture.width),
                    std::floor((std::floor(windowPoint.y) + 0.5f - picture.y) * frameHeight /
                               picture.height) };
}

// Aims at the middle of the scaled pixel: at double size with the picture at x 100, pixel 2 gives
// 105, which GamePixelAt turns back into 2.
Vector2 WindowPointAt(Vector2 gamePixel, Rectangle picture, int frameWidth, int frameHeight)
{
    return Vector2{ std::floor(picture.x + (gamePixel.x + 0.5f) * picture.width / frameWidth),
                    std::floor(picture.y + (gamePixel.y + 0.5f) * picture.height / frameHeight) };
}

// The scenes draw straight into a window of the frame's own size.
static bool ShownAtOwnSize(const ShownFrame &shown)
{
    // The tests for zero also keep the scaled conversions from dividing by an empty frame or
    // picture.
    return (shown.windowWidth == shown.frameWidth && shown.windowHeight == shown.frameHeight) ||
           shown.frameWidth <= 0 || shown.frameHeight <= 0 || shown.picture.width <= 0 ||
           shown.picture.height <= 0;
}

Vector2 GamePixelAt(Vector2 windowPoint, const ShownFrame &shown)
{
    Vector2 point{ windowPoint.x * shown.pixelsPerUnit, windowPoint.y * shown.pixelsPerUnit };
    // Whole pixels: a Wayland pointer is at fractions of a point.
    if (ShownAtOwnSize(shown)) return Vector2{ std::floor(point.x), std::floor(point.y) };
    return GamePixelAt(point, shown.picture, shown.frameWidth, shown.frameHeight);
}

Vector2 WindowPointAt(Vector2 gamePixel, const ShownFrame &shown)
{
    Vector2 pixel = ShownAtOwnSize(shown)
                        ? gamePixel
                        : WindowPointAt(gamePixel, shown.picture, shown.frameWidth, shown.frameHeight);
    return Vector2{ pixel.x / shown.pixelsPerUnit, pixel.y / shown.pixelsPerUnit };
}
