#pragma once

#define ZEPHLIT_HEADER_ROOM ZEPHLIT_ROOM_GAME
#include "rooms/room.h"

// The window's size on the splash, the menu and the score board, and in play; and how many frames
// the splash shows. The browser's page and the benchmark read them from here too.
static const int screenWidth = 800;
static const int screenHeight = 450;
static const int GamescreenWidth = 1200;
static const int GamescreenHeight = 900;
static const int splashFrames = 120;

// The screens of the game, in the order a normal run visits them.
enum class Scene : int
{
    logo = 0,
    titleMenu = 1,
    game = 2,
    scoreScene = 3,
};

// Process-wide switchboard: scenes write `scene` to change screen and `gameExit` to end the
// program; the main loop acts on either on its next pass.
class SceneManager
{
private:
    SceneManager() {}
    static SceneManager *instance;

public:
    // Created on first use, so modules may fetch it during static initialisation in any order.
    static SceneManager *GetInstance()
    {
        if (instance == nullptr) instance = new SceneManager();
        return instance;
    }

    bool gameExit;
    Scene scene;
    Scene lastSce;
};
