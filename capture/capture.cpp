#include "capture/capture.h"

#include "capture/capture_files.h"
#include "capture/gif_recorder.h"
#include "platform/platform.h"

#include <GLFW/glfw3.h>
#include <raylib.h>
#include <rlgl.h>

#include <memory>
#include <unistd.h>
#include <vector>

// The game's frame rate: the recordings' time is counted in its frames.
static int gameFramesPerSecond = 0;

// Every other frame goes into a recording: 30 images a second follow the bird smoothly, and the
// frames between leave the encoder time to keep up.
static const int framesPerImage = 2;
// The mark blinks: this many frames off, then as many on.
static const int markBlinkFrames = 15;

static GLFWkeyfun raylibKeys = nullptr;
static bool screenshotAsked = false;
static bool recordingAsked = false;

static std::vector<Screenshot> unread; // asked for, waiting for their pixels
static std::unique_ptr<GifRecorder> recording;
static std::vector<std::unique_ptr<GifRecorder>> closing; // finished, file still being written
static int recordedFrames = 0; // frames since the recording started, for the mark and the pacing

// NOTE: raylib 6.0 acts on F12 itself, inside EndDrawing, with no way to turn that off at run
// time: it numbers from 000 at every start, overwriting earlier captures, and has no recording.
// The game takes both capture keys before raylib sees them and hands every other key on.
static void CaptureKeyCallback(GLFWwindow *window, int key, int scancode, int action, int mods)
{
    if (key != GLFW_KEY_F12)
    {
        if (raylibKeys != nullptr) raylibKeys(window, key, scancode, action, mods);
        return;
    }
    if (action != GLFW_PRESS) return;
    if (mods & GLFW_MOD_CONTROL)
        recordingAsked = true;
    else
        screenshotAsked = true;
}

void InstallCaptureKeys(int framesPerSecond)
{
    gameFramesPerSecond = framesPerSecond;
    GLFWwindow *window = glfwGetCurrentContext();
    if (window == nullptr) return;
    raylibKeys = glfwSetKeyCallback(window, CaptureKeyCallback);
}

// Once the frames are read: hands the screenshots to the platform's encoder, which reports each
// file when it is done, and lets the recorders that have no thread of their own encode.
static void EncodeReadFrames()
{
    for (Screenshot &shot : unread)
    {
        if (EncodeScreenshot(shot)) continue;
        // The part file goes again, so the next screenshot takes its number.
        close(shot.fd);
        RemoveFile(shot.part);
        TraceLog(LOG_WARNING,
                 "SYSTEM: Screenshot not taken: the screenshots before it are still being saved");
    }
    unread.clear();
    if (recording) recording->EncodeQueued();
    for (std::unique_ptr<GifRecorder> &done : closing)
        done->EncodeQueued();
}

// Only reading the frame back is left in the frame; the encoding and writing happen elsewhere.
static void SaveScreenshot()
{
    std::string path;
    int fd = CreateScreenshotFile(&path);
    if (fd < 0) return;

    Screenshot shot{ fd, PartFile(path), path, GetScreenWidth(), GetScreenHeight(), FramesReadAsBgra(), {} };
    shot.pixels.reset(new unsigned char[(size_t)shot.width * shot.height * 4]);
    rlDrawRenderBatchActive();
    ReadFrame(shot.pixels.get(), shot.width, shot.height);
    unread.push_back(std::move(shot));
    WhenFramesRead(EncodeReadFrames);
}

// Names the screenshots whose pictures are whole, and logs how each ended.
static void ReportFinishedScreenshots()
{
    for (ScreenshotOutcome &done : EncodedScreenshots())
    {
        if (done.failure.empty()) done.failure = PublishScreenshot(&done.path);
        if (done.failure.empty())
        {
            TraceLog(LOG_INFO, "SYSTEM: [%s] Screenshot taken successfully", done.path.c_str());
            CaptureSaved(done.path);
        }
        else
            TraceLog(LOG_WARNING, "SYSTEM: [%s] Screenshot could not be saved: %s", done.path.c_str(),
                     done.failure.c_str());
    }
}

static void StartRecording()
{
    std::string path;
    int fd = CreateCaptureFile("screenrec", "gif", &path);
    if (fd < 0) return;
    recording = std::make_unique<GifRecorder>(fd, path, GetScreenWidth(), GetScreenHeight(),
                                              FramesReadAsBgra(), EncoderHasThread(), gameFramesPerSecond);
    recordedFrames = 0;
    TraceLog(LOG_INFO, "SYSTEM: Start animated GIF recording: %s", path.c_str());
}

static void StopRecording()
{
    recording->Finish();
    closing.push_back(std::move(recording));
    WhenFramesRead(EncodeReadFrames);
}

// Logs the outcome of the recordings whose files are complete.
static void ReportFinishedRecordings()
{
    for (size_t i = 0; i < closing.size();)
    {
        GifRecorder &done = *closing[i];
        if (!done.Done())
        {
            i++;
            continue;
        }
        if (done.Saved())
        {
            TraceLog(LOG_INFO,
                     "SYSTEM: Finish animated GIF recording: [%s] %i frames (%.2f s) in %i images, %ix%i",
                     done.Path().c_str(), done.Frames(), done.Frames() / (double)gameFramesPerSecond,
                     done.Images(), done.Width(), done.Height());
            CaptureSaved(done.Path());
        }
        else
        {
            TraceLog(LOG_WARNING, "SYSTEM: [%s] Animated GIF recording could not be saved: %s",
                     done.Path().c_str(), done.Failure().c_str());
        }
        closing.erase(closing.begin() + i);
    }
}

// Reading the frame back is the only cost left in the frame: straight into the recorder's room,
// in the order the window keeps its pixels. Turning that into an image waits for the encoder.
// When the encoder is behind, the image before stays on screen longer.
static void RecordFrame()
{
    if (recordedFrames % framesPerImage == 0)
    {
        unsigned char *room = recording->FrameBuffer();
        if (room != nullptr)
        {
            rlDrawRenderBatchActive();
            ReadFrame(room, recording->Width(), recording->Height());
            recording->Add(room, framesPerImage);
            WhenFramesRead(EncodeReadFrames);
        }
        else
            recording->Extend(framesPerImage);
    }
    recordedFrames++;
}

static void DrawRecordingMark()
{
    if ((recordedFrames / markBlinkFrames) % 2 == 1)
    {
        DrawCircle(30, GetScreenHeight() - 20, 10, MAROON);
        DrawText("GIF RECORDING", 50, GetScreenHeight() - 25, 10, RED);
    }
}

void CaptureDrawnFrame()
{
    ReportFinishedScreenshots();
    ReportFinishedRecordings();

    if (screenshotAsked)
    {
        screenshotAsked = false;
        SaveScreenshot();
    }
    if (recordingAsked)
    {
        recordingAsked = false;
        if (recording)
            StopRecording();
        else
            StartRecording();
    }
    if (!recording) return;

    // A GIF keeps one size: a window that grows or shrinks ends this file and starts the next.
    if (GetScreenWidth() != recording->Width() || GetScreenHeight() != recording->Height())
    {
        StopRecording();
        StartRecording();
        if (!recording) return;
    }

    RecordFrame();
    // Drawn after the frame was read, so the mark is on screen and never in the file.
    DrawRecordingMark();
}

void FinishCaptures()
{
    if (recording) StopRecording();
    FinishReadingFrames();
    FinishScreenshots();
    ReportFinishedScreenshots();
    for (std::unique_ptr<GifRecorder> &done : closing)
        while (!done->Done())
            WaitTime(0.001);
    ReportFinishedRecordings();
}
