#pragma once

#define ZEPHLIT_HEADER_ROOM ZEPHLIT_ROOM_CAPTURE
#include "rooms/room.h"

// One animated GIF being written: frames of the window go in as the game draws them and come out
// in the file as giflib encodes them, on a thread of its own where the platform has threads, so
// the game's frames never wait for the encoder. Nothing is kept but the frame before, to send
// only what changed. The file on disk is a whole GIF after every image.

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct GifFileType;

class GifRecorder
{
public:
    // Takes over `fd`, a new empty file at `path`, and writes the GIF's header for frames of
    // width x height, whose pixels come as OpenGL reads them: rows from the bottom, four bytes a
    // pixel, blue first when `bgra`, red first otherwise; the game shows `framesPerSecond` of them.
    GifRecorder(int fd, const std::string &path, int width, int height, bool bgra, bool ownThread,
                int framesPerSecond);
    ~GifRecorder();
    GifRecorder(const GifRecorder &) = delete;
    GifRecorder &operator=(const GifRecorder &) = delete;

    // Room for the next frame's pixels, or nullptr while the encoder is still busy with the
    // frames before: the caller then keeps the frame added last on screen longer with Extend.
    unsigned char *FrameBuffer();

    // Adds the frame read into the room FrameBuffer gave, shown for `frames` frames of the game.
    // Without a thread of its own the frame waits for EncodeQueued, and its pixels may be read in
    // until then.
    void Add(unsigned char *pixels, int frames);

    // Shows the frame added last for `frames` more frames of the game.
    void Extend(int frames);

    // No more frames: the file is finished on the encoder's thread. Done() tells when it is.
    void Finish();
    bool Done();

    // Without a thread of its own: encodes the frames added since the last call, and finishes
    // the file once Finish was called. The caller runs it when the frames' pixels are in.
    void EncodeQueued();

    // After Done(): whether the file is complete and sound, what went wrong otherwise.
    bool Saved() const { return failure.empty(); }
    const std::string &Failure() const { return failure; }

    const std::string &Path() const { return path; }
    int Width() const { return width; }
    int Height() const { return height; }
    int Frames() const { return framesAdded; } // game frames the file covers
    int Images() const { return imagesAdded; } // frames in the file

private:
    struct Job
    {
        unsigned char *pixels;
        int frames;
    };

    void Run();
    void Encode(const Job &job);
    void Recycle(unsigned char *pixels);
    void Close();
    void Fail(const std::string &why);
    static int Collect(GifFileType *file, const unsigned char *bytes, int length);
    bool WriteAt(long long offset, const unsigned char *bytes, size_t length);
    void WriteThrough();

    std::string path;
    int width, height;
    bool bgra;
    int framesAdded = 0, imagesAdded = 0;

    // The encoder's side: only its thread touches these once the thread runs.
    void *gif = nullptr; // GifFileType
    int fd = -1;
    std::vector<unsigned char> unwritten; // what giflib made since the file was last written
    long long trailerAt = -1;             // where the file's last byte, its trailer, is
    unsigned char *previous = nullptr;    // the frame before, one of the buffers
    std::vector<unsigned char> indices;
    const int framesPerSecond;
    long long framesEncoded = 0;
    long long centisecondsWritten = 0;
    std::string failure;

    // Between the game's thread and the encoder's.
    std::mutex lock;
    std::condition_variable wake;
    std::deque<Job> queue;
    std::vector<std::vector<unsigned char>> buffers; // every frame's room, made once
    std::vector<unsigned char *> spare;              // rooms free for the next frame
    bool finishing = false;
    bool finished = false;
    std::thread worker;
};
