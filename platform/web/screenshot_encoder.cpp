// The browser encodes the screenshots: each frame's pixels go to the page's PNG encoder
// (screenshot_encoder.js, png_worker.js), which writes the file by its name once the picture is
// encoded; the game takes up the outcomes between frames.

#include "platform/screenshots.h"

#include <unistd.h>

// screenshot_encoder.js
extern "C" void zephlitQueuePngEncode(const char *path, const char *partPath, const unsigned char *pixels,
                                      int width, int height);
extern "C" int zephlitScreenshotsWaiting();
extern "C" int zephlitTakeEncodedScreenshot(char *path, int pathSize, char *failure, int failureSize);
extern "C" void zephlitWaitForScreenshots();

bool EncodeScreenshot(Screenshot &shot)
{
    if (zephlitScreenshotsWaiting() >= maxWaitingScreenshots) return false;
    // The browser writes the part file by its name once the picture is encoded.
    close(shot.fd);
    zephlitQueuePngEncode(shot.path.c_str(), shot.part.c_str(), shot.pixels.get(), shot.width, shot.height);
    shot.pixels.reset();
    return true;
}

std::vector<ScreenshotOutcome> EncodedScreenshots()
{
    std::vector<ScreenshotOutcome> done;
    char path[512], failure[512];
    while (zephlitTakeEncodedScreenshot(path, sizeof path, failure, sizeof failure))
        done.push_back(ScreenshotOutcome{ path, failure });
    return done;
}

void FinishScreenshots()
{
    zephlitWaitForScreenshots();
}

bool EncoderHasThread()
{
    // Built without pthreads: a worker would need SharedArrayBuffer and cross-origin isolation
    // headers that a plain static host does not send.
    return false;
}
