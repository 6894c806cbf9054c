#pragma once

#include "edge/not_for_scenes.h"

// What differs between the platforms the game ships for: the Linux desktop, Windows and the
// browser. Each platform implements it in platform/<name>/, where the desktop's two share the
// frame read-back and the screenshot thread (desktop/); the scenes, the button and the bird
// never see any of it.

#include "capture/screenshot.h"

#include <string>
#include <vector>

// The folder the capture keys (F12, Ctrl+F12) write to.
std::string CaptureFolder();

// Where captures go when that folder cannot be written: a Zephlit folder in the player's
// pictures folder, made when missing. Empty where there is none (the browser).
std::string PicturesCaptureFolder();

// Files, named in UTF-8 (a pictures folder may have any letters in its path; Windows opens such
// names only through its wide calls). Creates a file that must not exist yet and returns its
// descriptor, or -1 with errno set (EEXIST when it exists).
int CreateNewFile(const std::string &path);
bool FileExistsAt(const std::string &path);
void RemoveFile(const std::string &path);
// Gives the closed file `from` the name `to` in one step, unless a file already has that name.
// Returns 0, or an errno value: EEXIST when the name is taken.
int RenameWithoutReplacing(const std::string &from, const std::string &to);

// A capture file at `path` is complete. The browser hands it to the player as a download.
void CaptureSaved(const std::string &path);

// Called once after each presented frame. The browser shows a frame and delivers input only
// when the game gives it control back.
void FramePresented();

// Whether the GIF encoder may run on a thread of its own, off the frame path.
bool EncoderHasThread();

// Whether the window's pixels read back fastest blue first (BGRA) rather than red first. Desktop
// OpenGL keeps the window so and reads it back as it is; WebGL reads back RGBA alone.
bool FramesReadAsBgra();

// Reads the frame drawn so far into `pixels`, width x height, four bytes a pixel in the order
// FramesReadAsBgra says, rows from the bottom. The desktop reads at once. The browser, where a
// read-back stops the frame for milliseconds (waiting for the GPU, then copying the pixels
// across), copies the frame on the GPU now and reads the copy once the frame is shown, so
// `pixels` is only filled by the time the work given to WhenFramesRead runs.
void ReadFrame(unsigned char *pixels, int width, int height);

// Runs `work` once every frame given to ReadFrame so far is in its pixels: at once on the
// desktop, after the frame is shown in the browser. Asked again before then, it runs once.
void WhenFramesRead(void (*work)());

// Reads every frame given to ReadFrame now and runs the work waiting for them: the game is
// ending and will show no further frame.
void FinishReadingFrames();

// Screenshots are encoded into their files away from the frame they were asked in: on a thread
// on the desktop, by the browser's own image encoder in the browser. Hands one over, or returns
// false, leaving it as it is, while so many wait that there is no room for it.
bool EncodeScreenshot(Screenshot &shot);

// The screenshots finished since the last call, in the order they were handed over.
std::vector<ScreenshotOutcome> EncodedScreenshots();

// Waits until every screenshot handed over is finished.
void FinishScreenshots();

// From here on a request from outside to end the game (SIGTERM, SIGINT from Ctrl+C in the
// terminal, SIGHUP when the terminal closes or the player logs out) is noted rather than
// ending the process on the spot. Where the system ends the process as soon as it has told the
// game (a Windows session ending), `finishNow` is called first, to finish the captures.
void WatchForEndRequests(void (*finishNow)());

// The name of the request to end the game that has come, or nullptr while none has.
const char *EndRequested();

// The clock the desktop's frames are scheduled on (desktop/frame_schedule.h): steady, in
// nanoseconds from a point of the system's own. SleepUntil returns once that clock has reached
// `deadline` (at once when it has), late only by the system's sleep slack, and spends no CPU
// meanwhile: an absolute wait, so what one sleep overshoots is not added to the next.
long long SteadyNanoseconds();
void SleepUntil(long long deadline);
