#include "platform/presentation.h"

#include "platform/desktop/window_icon_images.h"

#include <GLFW/glfw3.h>
#include <raylib.h>

#include <vector>

void ShowWindowIcon()
{
    // GLFW can set no icon on Wayland and would only log that it cannot.
    if (glfwGetPlatform() == GLFW_PLATFORM_WAYLAND) return;

    // Every size, so that the system picks the one it shows rather than scaling another.
    std::vector<Image> images;
    for (int i = 0; i < windowIconImageCount; i++)
    {
        Image image = LoadImageFromMemory(".png", windowIconImages[i].png, windowIconImages[i].bytes);
        if (image.data == nullptr)
        {
            TraceLog(LOG_WARNING, "SYSTEM: The window's icon image %d cannot be read: left out", i);
            continue;
        }
        // GLFW takes its icons as 8-bit RGBA alone.
        ImageFormat(&image, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8);
        images.push_back(image);
    }
    if (!images.empty()) SetWindowIcons(images.data(), static_cast<int>(images.size()));
    // GLFW has copied the pixels.
    for (Image &image : images)
        UnloadImage(image);
}
