/*
 * Runs the game's main() inside the test process and steps in at the raylib calls that the link
 * redirects here. RunGame resets the shared `run` record, starts the X server, sends standard
 * output to a file and calls the game. On each frame __wrap_EndDrawing numbers the frame, lets the
 * test's hook read pixels and queue input, presents it, then plays the input that is due. The
 * texture and window wrappers add to the event log that RunGame returns.
 */
#include "harness.h"

#include "automation.h"
#include "ownx.h"
#include "xserver.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <rlgl.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <ostream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

// The game's main(), compiled from main.cpp under this name for the tests.
int RunZephlit(int argc, char *argv[]);

extern "C" {
// With the linker's wrap option, the game's calls to EndDrawing arrive at __wrap_EndDrawing, and
// the __real_ names reach raylib's own functions.
void __real_EndDrawing(void);
Texture2D __real_LoadTexture(const char *fileName);
void __real_UnloadTexture(Texture2D texture);
void __real_CloseWindow(void);
}

namespace
{
struct Pending
{
    unsigned int type;
    int a, b;
    int dueAfterFrame; // injected right after this frame's poll
};

// The wrappers must keep raylib's signatures and cannot be handed a context, so they find the
// current run through this one global.
struct Run
{
    FrameHook hook;
    int maxFrames = 0;
    RunLog log;
    Frame frame{};
    std::vector<Pending> pending;
    std::set<unsigned int> liveTextures; // loaded through LoadTexture, not yet released
} run;

void Queue(unsigned int type, int a, int b, int afterFrame)
{
    run.pending.push_back(Pending{ type, a, b, afterFrame });
}

// Plays what is due in the order it was queued and keeps the rest. A TapKey in frame 10 puts the
// key down after frame 10's poll and up after frame 11's, so frame 11 sees it held and frame 12
// sees it released.
void InjectDue(int frame)
{
    std::vector<Pending> later;
    for (const Pending &p : run.pending)
    {
        if (p.dueAfterFrame <= frame)
            Inject(p.type, p.a, p.b);
        else
            later.push_back(p);
    }
    run.pending.swap(later);
}
} // namespace

Rgb RgbOf(Color c)
{
    return Rgb{ c.r, c.g, c.b };
}

std::ostream &operator<<(std::ostream &os, const Rgb &c)
{
    return os << "rgb(" << c.r << ", " << c.g << ", " << c.b << ")";
}

std::ostream &operator<<(std::ostream &os, Scene s)
{
    static const char *const names[] = { "logo", "titleMenu", "game", "scoreScene" };
    // The range check keeps a value outside the four names from indexing past the table.
    int i = (int)s;
    return os << (i >= 0 && i < 4 ? names[i] : "unknown scene");
}

void Frame::Capture()
{
    // The first read of a frame pays for the whole read-back and later ones reuse it.
    // __wrap_EndDrawing clears the pointer after the hook, so the next frame is read afresh.
    if (pixels != nullptr) return;
    // Read the real drawable, which follows the X window even while raylib's own idea of the
    // render size lags behind a resize.
    xserver::Size(&pixelsWidth, &pixelsHeight);
    pixels = rlReadScreenPixels(pixelsWidth, pixelsHeight);
}

Rgb Frame::Pixel(int x, int y)
{
    Capture();
    // No real colour has a negative part, so a position outside the window never equals an RgbOf
    // value.
    if (x < 0 || y < 0 || x >= pixelsWidth || y >= pixelsHeight) return Rgb{ -1, -1, -1 };
    const unsigned char *p = pixels + 4 * (y * pixelsWidth + x);
    return Rgb{ p[0], p[1], p[2] };
}

BoxPixels Frame::ReadBox(Box within)
{
    BoxPixels read{ within, {} };
    int width = within.right - within.left + 1, height = within.bottom - within.top + 1;
    read.bgra.resize(4 * width * height);
    // OpenGL counts rows from the bottom: in a 900-high window a box whose bottom is 899 starts at
    // row 0. Four bytes per pixel also keep each row on the default 4-byte packing, so no padding
    // creeps in.
    glReadPixels(within.left, GetScreenHeight() - 1 - within.bottom, width, height, GL_BGRA, GL_UNSIGNED_BYTE,
                 read.bgra.data());
    return read;
}

Rgb BoxPixels::At(int x, int y) const
{
    if (x < box.left || x > box.right || y < box.top || y > box.bottom) return Rgb{ -1, -1, -1 };
    int width = box.right - box.left + 1;
    // Rows are stored bottom first. In a one-pixel-wide column from 0 to 899, y = 899 is at offset
    // 0 and y = 0 at 4 * 899 = 3596.
    const unsigned char *p = &bgra[4 * ((box.bottom - y) * width + x - box.left)];
    return Rgb{ p[2], p[1], p[0] };
}

Box Frame::Find(Rgb colour, Box within)
{
    // Starts inside out, so the first match sets all four edges. With no match right stays below
    // left, which is reported as the empty box.
    Box found{ within.right + 1, within.bottom + 1, within.left - 1, within.top - 1 };
    for (int y = within.top; y <= within.bottom; y++)
        for (int x = within.left; x <= within.right; x++)
            if (Pixel(x, y) == colour)
            {
                if (x < found.left) found.left = x;
                if (y < found.top) found.top = y;
                if (x > found.right) found.right = x;
                if (y > found.bottom) found.bottom = y;
            }
    if (found.right < found.left) return Box{ 0, 0, -1, -1 };
    return found;
}

int Frame::Width()
{
    Capture();
    return pixelsWidth;
}

int Frame::Height()
{
    Capture();
    return pixelsHeight;
}

void Frame::SavePng(const std::string &path)
{
    Capture();
    // The image only borrows the frame's pixels and must not be unloaded here; __wrap_EndDrawing
    // frees them.
    Image image = { pixels, pixelsWidth, pixelsHeight, 1, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8 };
    ExportImage(image, path.c_str());
}

void Frame::KeyDown(int key)
{
    Queue(injectedKeyDown, key, 0, number);
}
void Frame::KeyUp(int key)
{
    Queue(injectedKeyUp, key, 0, number);
}
void Frame::MouseDown()
{
    Queue(injectedMouseButtonDown, MOUSE_BUTTON_LEFT, 0, number);
}
void Frame::MouseUp()
{
    Queue(injectedMouseButtonUp, MOUSE_BUTTON_LEFT, 0, number);
}
void Frame::MouseTo(int x, int y)
{
    Queue(injectedMousePosition, x, y, number);
}

void Frame::TapKey(int key)
{
    KeyDown(key);
    Queue(injectedKeyUp, key, 0, number + 1);
}

void Frame::Click(int x, int y)
{
    // The move is queued before the press, and the queue keeps that order, so the button goes down
    // at the new position.
    MouseTo(x, y);
    MouseDown();
    Queue(injectedMouseButtonUp, MOUSE_BUTTON_LEFT, 0, number + 1);
}

void Frame::RealKeyDown(int key)
{
    xserver::Key(key, true);
}
void Frame::RealKeyUp(int key)
{
    xserver::Key(key, false);
}
void Frame::RealPointerTo(int x, int y)
{
    xserver::PointerTo(x, y);
}
void Frame::RealLeftButton(bool down)
{
    xserver::LeftButton(down);
}
void Frame::RequestClose()
{
    xserver::RequestClose();
}
void Frame::SetIconic(bool iconic)
{
    xserver::SetIconic(iconic);
}

void Frame::Quit()
{
    SceneManager::GetInstance()->gameExit = true;
}

std::string Frame::WindowTitle()
{
    return xserver::Title();
}

void Frame::WindowSize(int *width, int *height)
{
    xserver::Size(width, height);
}

void Frame::WindowPosition(int *x, int *y)
{
    xserver::Position(x, y);
}

void Frame::ResizeWindow(int width, int height)
{
    xserver::Resize(width, height);
}

void Frame::Flood(Color colour)
{
    glClearColor(colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

int RunLog::Count(const std::string &prefix) const
{
    int n = 0;
    // Searching backwards from position 0 can match only at the start, so "LoadTexture" does not
    // count "UnloadTexture id=3".
    for (const std::string &e : events)
        n += e.rfind(prefix, 0) == 0;
    return n;
}

int RunLog::IndexOf(const std::string &prefix) const
{
    for (size_t i = 0; i < events.size(); i++)
        if (events[i].rfind(prefix, 0) == 0) return (int)i;
    return -1;
}

RunLog RunGame(FrameHook hook, int maxFrames)
{
    run.hook = std::move(hook);
    run.maxFrames = maxFrames;
    run.log = RunLog{};
    run.frame = Frame{};
    run.pending.clear();
    StartOwnXServer();

    // The library logs to standard output; keep a copy for the test and pass it on.
    fflush(stdout);
    char logPath[] = "/tmp/zephlit-log-XXXXXX";
    int logFd = mkstemp(logPath);
    int savedStdout = dup(STDOUT_FILENO);
    dup2(logFd, STDOUT_FILENO);
    auto restoreStdout = [&] {
        // The library's last buffered lines must reach the file before the descriptor is switched
        // back.
        fflush(stdout);
        dup2(savedStdout, STDOUT_FILENO);
        close(savedStdout);
        close(logFd);
    };
    try
    {
        // Started as a player starts it, with no argument.
        char program[] = "zephlit";
        char *arguments[] = { program, nullptr };
        run.log.exitCode = RunZephlit(1, arguments);
    } catch (...)
    {
        // A hook that throws fails its test: the failure shows with the test, not in the log.
        restoreStdout();
        unlink(logPath);
        throw;
    }
    // Comes before the file is read, since the flush inside completes the log.
    restoreStdout();
    std::ifstream logFile(logPath);
    std::stringstream text;
    text << logFile.rdbuf();
    run.log.output = text.str();
    unlink(logPath);
    std::cout << run.log.output << std::flush;

    run.log.frames = run.frame.number;
    return run.log;
}

RunLog RunGameIn(const std::function<void(const std::string &assets)> &prepare, FrameHook hook, int maxFrames,
                 const std::function<void(const std::string &folder)> &inspect)
{
    char folder[] = "/tmp/zephlit-run-XXXXXX";
    if (mkdtemp(folder) == nullptr) throw std::runtime_error("mkdtemp failed");
    std::string assets = std::string(folder) + "/Assets";
    std::string command = "mkdir -p " + assets;
    if (system(command.c_str()) != 0) throw std::runtime_error("cannot make " + assets);
    // Runs before the change of folder, so relative paths in `prepare`, such as CopyPicture's
    // source, still start from the test's own directory.
    prepare(assets);
    char previous[4096];
    if (getcwd(previous, sizeof previous) == nullptr) throw std::runtime_error("getcwd failed");
    if (chdir(folder) != 0) throw std::runtime_error("chdir failed");
    RunLog log = RunGame(std::move(hook), maxFrames);
    if (chdir(previous) != 0) throw std::runtime_error("chdir back failed");
    if (inspect) inspect(folder);
    command = std::string("rm -rf ") + folder;
    if (system(command.c_str()) != 0) std::cerr << "could not remove " << folder << "\n";
    return log;
}

long ResidentKiB()
{
    long pages = 0, resident = 0;
    // The first two fields are total and resident size in pages; 2560 resident pages of 4096 bytes
    // make 10240 KiB.
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE) / 1024;
}

int LoadedTextures()
{
    return (int)run.liveTextures.size();
}

extern "C" void __wrap_EndDrawing(void)
{
    SceneManager *manager = SceneManager::GetInstance();
    Frame &f = run.frame;
    // The window exists only once the game has opened it, so attaching waits for the first frame.
    if (!xserver::Attached()) xserver::Attach(*(unsigned long *)GetWindowHandle());

    Scene scene = manager->lastSce;
    // Counts restart whenever the scene changes: logo, logo, titleMenu gives 1, 2, 1.
    f.sceneFrame = (f.number > 0 && f.scene == scene) ? f.sceneFrame + 1 : 1;
    f.scene = scene;
    f.number++;

    // Finish the frame's drawing so that its pixels can be read before it is presented.
    rlDrawRenderBatchActive();
    if (run.hook) run.hook(f);
    if (f.pixels != nullptr) RL_FREE(f.pixels);
    f.pixels = nullptr;

    // Checked after the hook, so a hook that quits on the very last allowed frame does not fail
    // the test.
    if (f.number >= run.maxFrames && !manager->gameExit)
    {
        ADD_FAILURE() << "the run was still going after " << f.number << " frames, in " << scene;
        manager->gameExit = true;
    }

    __real_EndDrawing(); // present, wait out the frame, poll
    // Must follow the poll, which turns the current key state into the previous one; a press
    // injected earlier would no longer look new to the next frame.
    InjectDue(f.number);
}

extern "C" Texture2D __wrap_LoadTexture(const char *fileName)
{
    Texture2D texture = __real_LoadTexture(fileName);
    // Id 0 marks a failed load: it is logged but not counted as live.
    if (texture.id != 0) run.liveTextures.insert(texture.id);
    run.log.events.push_back("LoadTexture id=" + std::to_string(texture.id));
    return texture;
}

extern "C" void __wrap_UnloadTexture(Texture2D texture)
{
    // The library releases its own font texture through here too; only files loaded with
    // LoadTexture, or the empty texture, are the game's.
    if (texture.id == 0 || run.liveTextures.erase(texture.id) == 1)
        run.log.events.push_back("UnloadTexture id=" + std::to_string(texture.id));
    __real_UnloadTexture(texture);
}

extern "C" void __wrap_CloseWindow(void)
{
    run.log.events.push_back("CloseWindow");
    __real_CloseWindow();
}
