#include "config.h"
#include "edge/window.h"
#include "game.h"
#include "logo.h"
#include "menu.h"
#include "scoreboard.h"

#include <raylib.h>

// Null before any module's static initialisation asks for the manager.
SceneManager *SceneManager::instance = nullptr;

int main(int argc, char *argv[])
{
    // --help, --version and an unknown argument are answered before any window opens.
    const int answered = AnswerCommandLine(argc, argv);
    if (answered != playTheGame) return answered;
    RunFromDataFolder();

    SceneManager *menuManager = SceneManager::GetInstance();
    menuManager->gameExit = false;
    menuManager->scene = Scene::logo;
    // Differs from `scene`, so the first pass enters the splash.
    menuManager->lastSce = Scene::scoreScene;

    {
        // The scenes go before the window closes: destroying the menu releases its picture.
        Logo logo{};
        Game game;
        Menu menu;
        ScoreBoard scoreBoard;

        SetTargetFPS(gameFramesPerSecond);
        OpenGameWindow(screenWidth, screenHeight, "Zephlit");

        // The window's close request is never read: only the menu and the pause screen end the
        // run, and a request from outside (the terminal closed, the session ending), which ends
        // it the same way, so that captures are finished and the status is 0.
        while (!menuManager->gameExit)
        {
            if (const char *request = EndRequested())
            {
                TraceLog(LOG_INFO, "SYSTEM: %s received: the game ends", request);
                menuManager->gameExit = true;
                continue;
            }
            Scene scene = menuManager->scene;
            if (menuManager->lastSce != scene)
            {
                // An entry pass draws nothing, polls nothing and does not wait.
                switch (scene)
                {
                case Scene::logo:
                    logo.Init(screenWidth, screenHeight, "Zephlit Logo Screen", splashFrames);
                    break;
                case Scene::titleMenu: menu.Init(screenWidth, screenHeight, "Zephlit Main Menu"); break;
                case Scene::game: game.Init(GamescreenWidth, GamescreenHeight, "Zephlit"); break;
                case Scene::scoreScene:
                    scoreBoard.Init(screenWidth, screenHeight, "Zephlit Score Board");
                    break;
                }
                menuManager->lastSce = menuManager->scene;
                continue;
            }

            switch (scene)
            {
            case Scene::logo:
                if (logo.timer < logo.MaxTimer)
                    logo.Tick();
                else
                    menuManager->scene = Scene::titleMenu;
                break;
            case Scene::titleMenu: menu.Tick(); break;
            case Scene::game: game.Tick(); break;
            case Scene::scoreScene: scoreBoard.Tick(); break;
            }
        }
    }

    CloseGameWindow();
    return 0;
}
