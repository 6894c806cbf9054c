// The GIF recorder itself, fed by the game or by hand: its loop and delays, without a thread of
// its own as in the browser, kept busy, and cut short at any byte.

#include "capture/gif_recorder.h"
#include "capture_checks.h"
#include "edge/window.h"
#include "files.h"
#include "harness.h"
#include "platform/platform.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

// A shared recording loops forever, and each image is shown for its own frames: two game
// frames are 3.33 hundredths of a second, which the delays follow image by image (3, 4, 3, ...),
// not only in their total.
TEST(Capture, RecordingLoopsForeverAndEachImageLastsItsOwnFrames)
{
    const int pressFrame = 10, stopFrame = 70;
    Recording gif;
    RunLog log = RunGameIn(
        CopyPicture,
        [&](Frame &f) {
            if (f.scene != Scene::titleMenu) return;
            int n = f.sceneFrame;
            RecordBetween(f, pressFrame, stopFrame);
            if (n == stopFrame + 10) f.Quit();
        },
        3000,
        [&](const std::string &folder) {
            gif = ReadGif(folder + "/screenrec000.gif");
        });
    EXPECT_EQ(log.exitCode, 0);
    ASSERT_TRUE(gif.read) << log.output;
    EXPECT_EQ(gif.loops, 0);
    ASSERT_EQ(gif.images.size(), (size_t)(stopFrame - pressFrame) / 2);
    for (size_t i = 0; i < gif.images.size(); i++)
    {
        // Image i ends at game frame 2(i+1): at round(2(i+1) * 100 / 60) hundredths.
        int end = (int)std::lround(2.0 * (i + 1) * 100.0 / 60.0);
        int start = (int)std::lround(2.0 * i * 100.0 / 60.0);
        EXPECT_EQ(gif.delays[i], end - start) << "image " << i;
    }
}

// Without a thread of its own (the browser's recorder) a frame's pixels come in after the frame
// is added, once the frame is shown: what is encoded is the pixels there when EncodeQueued runs,
// image by image, and the file is only finished by the EncodeQueued after Finish.
TEST(Capture, RecorderWithoutAThreadEncodesThePixelsThatCameInLater)
{
    char folder[] = "/tmp/zephlit-gif-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/screenrec000.gif";
    const int width = 4, height = 2;
    const Rgb colours[] = { { 230, 41, 55 }, { 0, 121, 241 }, { 0, 228, 48 } };
    // RGBA, as WebGL reads.
    auto fill = [&](unsigned char *pixels, const Rgb &c) {
        for (int i = 0; i < width * height; i++)
        {
            pixels[4 * i] = (unsigned char)c.r;
            pixels[4 * i + 1] = (unsigned char)c.g;
            pixels[4 * i + 2] = (unsigned char)c.b;
            pixels[4 * i + 3] = 255;
        }
    };
    {
        GifRecorder recorder(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644), path, width, height,
                             false, false, gameFramesPerSecond);
        // Two frames added before their pixels are in, then one more after the first encoding.
        unsigned char *first = recorder.FrameBuffer();
        recorder.Add(first, 2);
        unsigned char *second = recorder.FrameBuffer();
        recorder.Add(second, 2);
        fill(first, colours[0]);
        fill(second, colours[1]);
        recorder.EncodeQueued();
        unsigned char *third = recorder.FrameBuffer();
        recorder.Add(third, 2);
        fill(third, colours[2]);
        recorder.Finish();
        EXPECT_FALSE(recorder.Done()) << "finished before its last frame was encoded";
        recorder.EncodeQueued();
        EXPECT_TRUE(recorder.Done());
        EXPECT_TRUE(recorder.Saved()) << recorder.Failure();
    }
    Recording gif = ReadGif(path);
    ASSERT_TRUE(gif.read);
    ASSERT_EQ(gif.images.size(), 3u);
    for (size_t i = 0; i < 3; i++)
        EXPECT_EQ(gif.Pixel(i, 3, 1), colours[i]) << "image " << i;
    EXPECT_EQ(gif.delays, (std::vector<int>{ 3, 4, 3 }));
    std::remove(path.c_str());
    rmdir(folder);
}

namespace
{
// A tiny recording fed by hand, as RecordFrame feeds it: one new colour for each image (RGBA,
// rows from the bottom), or, when every room is taken, the image before kept longer.
struct HandFedRecording
{
    static const int width = 4, height = 2;
    GifRecorder recorder;
    int added = 0;

    HandFedRecording(const std::string &path)
        : recorder(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644), path, width, height, false, false,
                   gameFramesPerSecond)
    {}
    static Rgb Colour(int image) { return Rgb{ 40 * image % 256, 255 - 30 * image % 256, 100 }; }
    // Returns false when there was no room, and the frames went to the image before.
    bool Next(int frames)
    {
        unsigned char *room = recorder.FrameBuffer();
        if (room == nullptr)
        {
            recorder.Extend(frames);
            return false;
        }
        Rgb c = Colour(added++);
        for (int i = 0; i < width * height; i++)
        {
            room[4 * i] = (unsigned char)c.r;
            room[4 * i + 1] = (unsigned char)c.g;
            room[4 * i + 2] = (unsigned char)c.b;
            room[4 * i + 3] = 255;
        }
        recorder.Add(room, frames);
        return true;
    }
};

std::string TempFolder()
{
    char folder[] = "/tmp/zephlit-gif-XXXXXX";
    return mkdtemp(folder) != nullptr ? folder : "";
}

// Each image's delay, from the game frames at which the images end.
std::vector<int> DelaysOf(const std::vector<int> &endFrames)
{
    std::vector<int> delays;
    long start = 0;
    for (int end : endFrames)
    {
        long stop = std::lround(end * 100.0 / 60.0);
        delays.push_back((int)(stop - start));
        start = stop;
    }
    return delays;
}
} // namespace

// An encoder that falls behind takes every room: the frames that find none keep the image before
// on screen longer, so the file still plays for as long as the game ran, image by image.
TEST(Capture, RecorderKeptBusyKeepsTheTimeOfTheFramesItHadNoRoomFor)
{
    const std::string folder = TempFolder();
    ASSERT_FALSE(folder.empty());
    const std::string path = folder + "/screenrec000.gif";
    std::vector<int> endFrames; // the game frame each image of the file ends at
    int frames = 0;
    {
        HandFedRecording feed(path);
        // The encoder does nothing until every room is taken and three more images find none.
        int roomless = 0;
        while (roomless < 3)
        {
            frames += 2;
            if (feed.Next(2))
                endFrames.push_back(frames);
            else
            {
                endFrames.back() = frames;
                roomless++;
            }
        }
        feed.recorder.EncodeQueued();
        for (int i = 0; i < 2; i++)
        {
            frames += 2;
            ASSERT_TRUE(feed.Next(2)) << "no room once the encoder caught up";
            endFrames.push_back(frames);
        }
        feed.recorder.Finish();
        feed.recorder.EncodeQueued();
        ASSERT_TRUE(feed.recorder.Done());
        EXPECT_TRUE(feed.recorder.Saved()) << feed.recorder.Failure();
        EXPECT_EQ(feed.recorder.Frames(), frames);
        EXPECT_EQ(feed.recorder.Images(), (int)endFrames.size());
    }
    Recording gif = ReadGif(path);
    ASSERT_TRUE(gif.read);
    EXPECT_EQ(gif.delays, DelaysOf(endFrames));
    EXPECT_EQ(gif.TotalDelay(), (int)std::lround(frames * 100.0 / 60.0));
    std::remove(path.c_str());
    rmdir(folder.c_str());
}

// NOTE: the file is meant to be a whole GIF after every write, so that a game killed while
// recording leaves one. A file-size limit stops the writes at every byte in turn (a write across
// it is cut short, the ones after fail, as when the disk fills or the game is killed mid-write):
// whatever is left must read whole, with every image that was wholly written before the cut.
TEST(Capture, RecordingCutShortAtAnyByteLeavesAWholeGifOfItsWrittenImages)
{
    const std::string folder = TempFolder();
    ASSERT_FALSE(folder.empty());
    const int images = 5;
    // The recorder removes a file it could not finish: a second name keeps what it left.
    const std::string path = folder + "/screenrec000.gif", kept = folder + "/kept.gif";
    auto size = [](const std::string &file) {
        return (long)std::ifstream(file, std::ios::ate | std::ios::binary).tellg();
    };
    // Records the images with the file's size limited to `limit` bytes (-1: none). Returns the
    // file's size after its header and after each image.
    auto record = [&](long limit) {
        signal(SIGXFSZ, SIG_IGN);
        rlimit cut = { limit < 0 ? RLIM_INFINITY : (rlim_t)limit, RLIM_INFINITY };
        setrlimit(RLIMIT_FSIZE, &cut);
        std::vector<long> sizes;
        {
            HandFedRecording feed(path);
            link(path.c_str(), kept.c_str());
            sizes.push_back(size(kept));
            for (int i = 0; i < images; i++)
            {
                feed.Next(2);
                feed.recorder.EncodeQueued();
                sizes.push_back(size(kept));
            }
            feed.recorder.Finish();
            feed.recorder.EncodeQueued();
            EXPECT_TRUE(limit >= 0 || feed.recorder.Saved()) << feed.recorder.Failure();
        }
        rlimit unlimited = { RLIM_INFINITY, RLIM_INFINITY };
        setrlimit(RLIMIT_FSIZE, &unlimited);
        signal(SIGXFSZ, SIG_DFL);
        std::remove(path.c_str());
        return sizes;
    };
    const std::vector<long> sizes = record(-1);
    ASSERT_EQ(ReadGif(kept).images.size(), (size_t)images);
    // giflib takes no GIF without an image: before the first, the header and its trailer.
    const std::string header = Contents(kept).substr(0, sizes[0] - 1) + ";";
    std::remove(kept.c_str());

    for (long limit = sizes[0]; limit <= sizes.back(); limit++)
    {
        record(limit);
        size_t written = 0; // the images wholly in the file, each with the trailer after it
        while (written < (size_t)images && sizes[written + 1] <= limit)
            written++;
        if (written == 0)
        {
            ASSERT_EQ(Contents(kept).substr(0, header.size()), header) << "cut at byte " << limit;
            std::remove(kept.c_str());
            continue;
        }
        Recording gif = ReadGif(kept);
        ASSERT_TRUE(gif.read) << "giflib cannot read the file cut at byte " << limit << " of "
                              << sizes.back();
        ASSERT_EQ(gif.images.size(), written) << "cut at byte " << limit;
        for (size_t i = 0; i < written; i++)
            ASSERT_EQ(gif.Pixel(i, 0, 0), HandFedRecording::Colour((int)i))
                << "cut at " << limit << ", image " << i;
        // Kept for the players' tools below, named by what each must find in it.
        const std::string name =
            folder + "/cut" + std::to_string(limit) + "-" + std::to_string(written) + ".gif";
        ASSERT_EQ(rename(kept.c_str(), name.c_str()), 0);
    }
    // ImageMagick's identify and Pillow, as players' tools read a GIF: every image of every cut
    // file, each file's count as its name says.
    const std::string pillow = "/usr/bin/python3 -c '\n"
                               "import sys\n"
                               "from PIL import Image\n"
                               "for path in sys.argv[1:]:\n"
                               "    with Image.open(path) as gif:\n"
                               "        for n in range(gif.n_frames):\n"
                               "            gif.seek(n)\n"
                               "            gif.load()\n"
                               "            print(path)\n"
                               "' " +
                               folder + "/cut*.gif 2>&1";
    const std::string identify = "identify -format '%d/%f\\n' " + folder + "/cut*.gif 2>&1";
    for (const std::string &command : { identify, pillow })
    {
        std::map<std::string, int> seen;
        std::string output;
        FILE *reader = popen(command.c_str(), "r");
        ASSERT_NE(reader, nullptr);
        char line[4096];
        while (std::fgets(line, sizeof line, reader) != nullptr)
        {
            output += line;
            seen[std::string(line, std::strcspn(line, "\n"))]++;
        }
        EXPECT_EQ(pclose(reader), 0) << command << ":\n" << output;
        for (long limit = sizes[1]; limit <= sizes.back(); limit++)
        {
            size_t written = 0;
            while (written < (size_t)images && sizes[written + 1] <= limit)
                written++;
            const std::string name =
                folder + "/cut" + std::to_string(limit) + "-" + std::to_string(written) + ".gif";
            EXPECT_EQ(seen[name], (int)written) << command.substr(0, command.find(' ')) << " on " << name;
        }
    }
    ASSERT_EQ(system(("rm -rf " + folder).c_str()), 0);
}
