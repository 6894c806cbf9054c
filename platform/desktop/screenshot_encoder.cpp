#include "platform/desktop/screenshot_encoder.h"

#include "platform/files.h"
#include "platform/screenshots.h"

#include <raylib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

static std::string WriteScreenshot(Screenshot &shot);

ScreenshotEncoder::~ScreenshotEncoder()
{
    {
        std::lock_guard<std::mutex> hold(lock);
        stopping = true;
    }
    wake.notify_one();
    if (worker.joinable()) worker.join();
}

bool ScreenshotEncoder::Add(Screenshot &shot)
{
    {
        std::lock_guard<std::mutex> hold(lock);
        if (queue.size() >= (size_t)maxWaitingScreenshots) return false;
        queue.push_back(std::move(shot));
    }
    if (!worker.joinable()) worker = std::thread(&ScreenshotEncoder::Run, this);
    wake.notify_one();
    return true;
}

std::vector<ScreenshotOutcome> ScreenshotEncoder::Finished()
{
    std::lock_guard<std::mutex> hold(lock);
    std::vector<ScreenshotOutcome> done;
    done.swap(finished);
    return done;
}

void ScreenshotEncoder::Wait()
{
    std::unique_lock<std::mutex> hold(lock);
    idle.wait(hold, [this] {
        return queue.empty() && !busy;
    });
}

void ScreenshotEncoder::Run()
{
    std::unique_lock<std::mutex> hold(lock);
    for (;;)
    {
        wake.wait(hold, [this] {
            return !queue.empty() || stopping;
        });
        if (queue.empty()) return;
        Screenshot shot = std::move(queue.front());
        queue.pop_front();
        busy = true;
        hold.unlock();
        std::string failure = WriteScreenshot(shot);
        hold.lock();
        finished.push_back(ScreenshotOutcome{ shot.path, failure });
        busy = false;
        if (queue.empty()) idle.notify_all();
    }
}

// OpenGL's rows run from the bottom; a PNG's from the top, red first, and opaque: the window's
// alpha is whatever the drawing left there.
static void ToPngOrder(Screenshot &shot)
{
    const size_t stride = (size_t)shot.width * 4;
    std::unique_ptr<unsigned char[]> rows(new unsigned char[stride * shot.height]);
    for (int y = 0; y < shot.height; y++)
    {
        const unsigned char *from = shot.pixels.get() + (size_t)(shot.height - 1 - y) * stride;
        unsigned char *to = rows.get() + (size_t)y * stride;
        for (int x = 0; x < shot.width; x++, from += 4, to += 4)
        {
            to[0] = shot.bgra ? from[2] : from[0];
            to[1] = from[1];
            to[2] = shot.bgra ? from[0] : from[2];
            to[3] = 255;
        }
    }
    shot.pixels.swap(rows);
}

// Encodes the screenshot's pixels as a PNG into its part file and closes it; removes the file
// when that fails. The file gets its name on the game's thread, once it is reported. Returns why it failed,
// or an empty string.
static std::string WriteScreenshot(Screenshot &shot)
{
    ToPngOrder(shot);
    Image frame = { shot.pixels.get(), shot.width, shot.height, 1, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8 };
    int size = 0;
    unsigned char *png = ExportImageToMemory(frame, ".png", &size);
    shot.pixels.reset();

    std::string failure = png != nullptr && size > 0 ? "" : "the picture could not be encoded";
    for (int offset = 0; failure.empty() && offset < size;)
    {
        ssize_t n = write(shot.fd, png + offset, size - offset);
        if (n <= 0)
            failure = std::strerror(errno);
        else
            offset += (int)n;
    }
    if (close(shot.fd) != 0 && failure.empty()) failure = std::strerror(errno);
    MemFree(png);
    if (!failure.empty()) RemoveFile(shot.part);
    return failure;
}

// The desktop platforms' screenshot encoder, Linux's and Windows' alike; the browser has one of
// its own.
static ScreenshotEncoder screenshots;

bool EncodeScreenshot(Screenshot &shot)
{
    return screenshots.Add(shot);
}

std::vector<ScreenshotOutcome> EncodedScreenshots()
{
    return screenshots.Finished();
}

void FinishScreenshots()
{
    screenshots.Wait();
}

// On Windows through winpthread, linked statically.
bool EncoderHasThread()
{
    return true;
}
