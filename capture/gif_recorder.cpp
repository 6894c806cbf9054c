#include "capture/gif_recorder.h"

#include "platform/platform.h"

#include <gif_lib.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <unordered_map>

// Frames waiting for the encoder. With all of them waiting the encoder is behind: the game then
// keeps its last frame on screen longer rather than wait or pile up memory.
static const size_t maxQueuedFrames = 3;
// Room for those, the frame being encoded and the frame before it.
static const size_t frameBuffers = maxQueuedFrames + 2;
static const int paletteSize = 256;
// The byte that ends a GIF.
static const unsigned char trailer = 0x3b;

static GifFileType *Gif(void *gif)
{
    return static_cast<GifFileType *>(gif);
}

static uint32_t Rgb(const unsigned char *p, bool bgra)
{
    return bgra ? (uint32_t)p[2] << 16 | (uint32_t)p[1] << 8 | p[0]
                : (uint32_t)p[0] << 16 | (uint32_t)p[1] << 8 | p[2];
}

GifRecorder::GifRecorder(int fd, const std::string &path, int width, int height, bool bgra, bool ownThread,
                         int framesPerSecond)
    : path(path), width(width), height(height), bgra(bgra), framesPerSecond(framesPerSecond)
{
    buffers.reserve(frameBuffers);
    int error = 0;
    GifFileType *file = EGifOpen(this, &GifRecorder::Collect, &error);
    if (file == nullptr)
    {
        close(fd);
        Fail(GifErrorString(error));
        finished = true;
        return;
    }
    this->fd = fd;
    gif = file;
    EGifSetGifVersion(file, true);
    // Loops forever, as shared recordings are expected to.
    static const unsigned char loopForever[] = { 1, 0, 0 };
    if (EGifPutScreenDesc(file, width, height, 8, 0, nullptr) == GIF_ERROR ||
        EGifPutExtensionLeader(file, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(file, 11, "NETSCAPE2.0") == GIF_ERROR ||
        EGifPutExtensionBlock(file, sizeof loopForever, loopForever) == GIF_ERROR ||
        EGifPutExtensionTrailer(file) == GIF_ERROR)
    {
        Fail(GifErrorString(file->Error));
    }
    WriteThrough();
    if (ownThread) worker = std::thread(&GifRecorder::Run, this);
}

GifRecorder::~GifRecorder()
{
    Finish();
    if (worker.joinable())
        worker.join();
    else
        EncodeQueued();
}

unsigned char *GifRecorder::FrameBuffer()
{
    std::lock_guard<std::mutex> hold(lock);
    if (!spare.empty())
    {
        unsigned char *room = spare.back();
        spare.pop_back();
        return room;
    }
    if (buffers.size() == frameBuffers) return nullptr;
    buffers.emplace_back((size_t)width * height * 4);
    return buffers.back().data();
}

void GifRecorder::Recycle(unsigned char *pixels)
{
    std::lock_guard<std::mutex> hold(lock);
    spare.push_back(pixels);
}

void GifRecorder::Add(unsigned char *pixels, int frames)
{
    framesAdded += frames;
    imagesAdded++;
    {
        std::lock_guard<std::mutex> hold(lock);
        queue.push_back(Job{ pixels, frames });
    }
    wake.notify_one();
}

void GifRecorder::Extend(int frames)
{
    framesAdded += frames;
    std::lock_guard<std::mutex> hold(lock);
    // Only called when every room is taken, so the frame added last is still waiting.
    if (!queue.empty()) queue.back().frames += frames;
}

void GifRecorder::Finish()
{
    {
        std::lock_guard<std::mutex> hold(lock);
        finishing = true;
    }
    wake.notify_one();
}

void GifRecorder::EncodeQueued()
{
    if (worker.joinable()) return;
    // Only the caller's thread touches the queue here, and only between frames.
    while (!queue.empty())
    {
        Job job = queue.front();
        queue.pop_front();
        Encode(job);
    }
    if (!finishing || finished) return;
    Close();
    finished = true;
}

bool GifRecorder::Done()
{
    {
        std::lock_guard<std::mutex> hold(lock);
        if (!finished) return false;
    }
    if (worker.joinable()) worker.join();
    return true;
}

void GifRecorder::Run()
{
    std::unique_lock<std::mutex> hold(lock);
    for (;;)
    {
        wake.wait(hold, [this] {
            return !queue.empty() || finishing;
        });
        if (!queue.empty())
        {
            Job job = queue.front();
            queue.pop_front();
            hold.unlock();
            Encode(job);
            hold.lock();
            continue;
        }
        hold.unlock();
        Close();
        hold.lock();
        finished = true;
        return;
    }
}

void GifRecorder::Fail(const std::string &why)
{
    if (failure.empty()) failure = why;
}

// Writes one frame: only the rectangle that changed since the frame before, with a palette of
// its own colours. The game draws flat named colours and a picture of a few more, so a frame's
// colours fit a palette exactly; past 256 the most used ones stay exact and the rest take the
// nearest.
void GifRecorder::Encode(const Job &job)
{
    const unsigned char *pixels = job.pixels;
    GifFileType *file = Gif(gif);
    const int stride = width * 4;

    framesEncoded += job.frames;
    long long centiseconds = std::llround(framesEncoded * 100.0 / framesPerSecond) - centisecondsWritten;
    centisecondsWritten += centiseconds;

    if (file == nullptr || !failure.empty())
    {
        Recycle(job.pixels);
        return;
    }
    // OpenGL's rows run from the bottom.
    auto row = [&](const unsigned char *frame, int y) {
        return frame + (size_t)(height - 1 - y) * stride;
    };

    // The changed rectangle; a frame like the one before is a single unchanged pixel.
    int left = 0, top = 0, right = width - 1, bottom = height - 1;
    if (previous != nullptr)
    {
        top = height;
        bottom = -1;
        left = width;
        right = -1;
        for (int y = 0; y < height; y++)
        {
            const unsigned char *now = row(pixels, y);
            const unsigned char *before = row(previous, y);
            if (std::memcmp(now, before, stride) == 0) continue;
            top = std::min(top, y);
            bottom = y;
            int first = 0;
            while (std::memcmp(now + first * 4, before + first * 4, 4) == 0)
                first++;
            int last = width - 1;
            while (std::memcmp(now + last * 4, before + last * 4, 4) == 0)
                last--;
            left = std::min(left, first);
            right = std::max(right, last);
        }
        if (bottom < 0) left = top = right = bottom = 0;
    }
    const int w = right - left + 1;
    const int h = bottom - top + 1;

    // The rectangle's colours, most used first.
    std::unordered_map<uint32_t, int> counts;
    for (int y = top; y <= bottom; y++)
    {
        const unsigned char *p = row(pixels, y) + left * 4;
        uint32_t run = Rgb(p, bgra);
        int runLength = 0;
        for (int x = 0; x < w; x++, p += 4)
        {
            uint32_t c = Rgb(p, bgra);
            if (c == run)
            {
                runLength++;
                continue;
            }
            counts[run] += runLength;
            run = c;
            runLength = 1;
        }
        counts[run] += runLength;
    }
    std::vector<std::pair<int, uint32_t>> byUse;
    byUse.reserve(counts.size());
    for (const auto &entry : counts)
        byUse.emplace_back(-entry.second, entry.first);
    std::sort(byUse.begin(), byUse.end());
    const int used = std::min<int>((int)byUse.size(), paletteSize);
    int mapSize = 2;
    while (mapSize < used)
        mapSize *= 2;
    std::vector<GifColorType> colours(mapSize, GifColorType{ 0, 0, 0 });
    std::unordered_map<uint32_t, GifByteType> index;
    for (int i = 0; i < used; i++)
    {
        uint32_t c = byUse[i].second;
        colours[i] =
            GifColorType{ (GifByteType)(c >> 16), (GifByteType)(c >> 8 & 0xff), (GifByteType)(c & 0xff) };
        index[c] = (GifByteType)i;
    }
    auto indexOf = [&](uint32_t c) {
        auto found = index.find(c);
        if (found != index.end()) return found->second;
        int best = 0;
        long bestDistance = -1;
        for (int i = 0; i < used; i++)
        {
            long dr = (long)colours[i].Red - (long)(c >> 16);
            long dg = (long)colours[i].Green - (long)(c >> 8 & 0xff);
            long db = (long)colours[i].Blue - (long)(c & 0xff);
            long distance = dr * dr + dg * dg + db * db;
            if (bestDistance < 0 || distance < bestDistance)
            {
                best = i;
                bestDistance = distance;
            }
        }
        index[c] = (GifByteType)best;
        return (GifByteType)best;
    };

    indices.resize((size_t)w * h);
    GifByteType *out = indices.data();
    for (int y = top; y <= bottom; y++)
    {
        const unsigned char *p = row(pixels, y) + left * 4;
        uint32_t run = Rgb(p, bgra) ^ 1u; // differs from the first pixel
        GifByteType runIndex = 0;
        for (int x = 0; x < w; x++, p += 4)
        {
            uint32_t c = Rgb(p, bgra);
            if (c != run)
            {
                run = c;
                runIndex = indexOf(c);
            }
            *out++ = runIndex;
        }
    }

    GraphicsControlBlock control = {};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = (int)std::min<long long>(centiseconds, 0xffff);
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    size_t extensionLength = EGifGCBToExtension(&control, extension);

    ColorMapObject *map = GifMakeMapObject(mapSize, colours.data());
    bool written =
        map != nullptr &&
        EGifPutExtension(file, GRAPHICS_EXT_FUNC_CODE, (int)extensionLength, extension) != GIF_ERROR &&
        EGifPutImageDesc(file, left, top, w, h, false, map) != GIF_ERROR;
    for (int y = 0; written && y < h; y++)
        written = EGifPutLine(file, indices.data() + (size_t)y * w, w) != GIF_ERROR;
    GifFreeMapObject(map);
    if (!written) Fail(GifErrorString(file->Error));
    WriteThrough();

    if (previous != nullptr) Recycle(previous);
    previous = job.pixels;
}

int GifRecorder::Collect(GifFileType *file, const unsigned char *bytes, int length)
{
    GifRecorder *self = static_cast<GifRecorder *>(file->UserData);
    self->unwritten.insert(self->unwritten.end(), bytes, bytes + length);
    return length;
}

bool GifRecorder::WriteAt(long long offset, const unsigned char *bytes, size_t length)
{
    if (lseek(fd, (off_t)offset, SEEK_SET) != (off_t)offset) return false;
    while (length > 0)
    {
        ssize_t n = write(fd, bytes, length);
        if (n <= 0) return false;
        bytes += n;
        length -= (size_t)n;
    }
    return true;
}

// NOTE: the file is to be a whole GIF at every moment, so that a game killed while recording
// (or a machine losing power once the system has written its buffers) still leaves a picture of
// everything recorded so far. What giflib made since the last call goes in after the file's
// trailer, with a trailer of its own, and only then does its first byte replace the old trailer:
// a write cut short leaves the file ending at the old trailer, never inside an image.
void GifRecorder::WriteThrough()
{
    if (unwritten.empty() || !failure.empty()) return;
    unwritten.push_back(trailer);
    bool written = trailerAt < 0 ? WriteAt(0, unwritten.data(), unwritten.size())
                                 : WriteAt(trailerAt + 1, unwritten.data() + 1, unwritten.size() - 1) &&
                                       WriteAt(trailerAt, unwritten.data(), 1);
    if (!written)
        Fail(std::strerror(errno));
    else
        trailerAt += (long long)unwritten.size() - (trailerAt < 0 ? 0 : 1);
    unwritten.clear();
}

void GifRecorder::Close()
{
    GifFileType *file = Gif(gif);
    gif = nullptr;
    if (file == nullptr) return;
    int error = 0;
    if (EGifCloseFile(file, &error) == GIF_ERROR) Fail(GifErrorString(error));
    // What giflib wrote last is the trailer, which the file ends with already.
    unwritten.clear();
    if (close(fd) != 0) Fail(std::strerror(errno));
    // A file that could not be written whole is no recording: it goes, and the log says why.
    if (!failure.empty()) RemoveFile(path);
}
