// The bare raylib loop of the browser rows: the game's splash, menu and play frames drawn with
// the very calls the game makes (same_frames.h), run the way raylib's own web programs run, one
// frame per animation frame of the browser through emscripten_set_main_loop, with none of the
// game's code but the call that counts each frame. The menu is drawn with "Game Start"
// outlined, as the benchmark's pointer rests on it; a click anywhere starts the falling bird, as
// the game's click on "Game Start" does. Each frame is counted and announced to the page by that
// call of the game's (platform/web/frame_clock.js), so that the benchmark watches both alike.

#include "config.h"
#include "same_frames.h"

#include <emscripten.h>
#include <raylib.h>

// platform/web/frame_clock.js
extern "C" void zephlitCountPresentedFrame();

namespace
{
enum class Scene
{
    splash,
    menu,
    play,
};

Scene scene = Scene::splash;
int frames = 0;
Texture2D picture = {};

void Frame()
{
    switch (scene)
    {
    case Scene::splash:
        SameSplashFrame();
        if (++frames == splashFrames)
        {
            SameResize(screenWidth, screenHeight);
            SetWindowTitle("Zephlit Main Menu");
            picture = LoadTexture("Assets/birddrawing.png");
            scene = Scene::menu;
        }
        break;
    case Scene::menu:
        // Read before drawing, as the game reads its input: the poll at the end of the frame
        // makes the press old news.
        if (!IsMouseButtonPressed(MOUSE_BUTTON_LEFT))
        {
            SameMenuFrame(picture);
            break;
        }
        SameResize(GamescreenWidth, GamescreenHeight);
        SetWindowTitle("Zephlit");
        scene = Scene::play;
        [[fallthrough]];
    case Scene::play:
        SameFall();
        SamePlayFrame();
        break;
    }
    zephlitCountPresentedFrame();
}
} // namespace

int main()
{
    InitWindow(screenWidth, screenHeight, "Zephlit");
    SameResize(screenWidth, screenHeight);
    SetWindowTitle("Zephlit Logo Screen");
    emscripten_set_main_loop(Frame, 0, 1);
    return 0;
}
