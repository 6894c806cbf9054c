#pragma once

#include <string>

enum class Gamestate : int
{
    pause = 0,
    game = 1,
};

// The play scene: the bird under gravity, jumps on Up, and a pause screen on ESC from which Up
// resumes and a second ESC ends the program. Its state lives in the game module.
class Game
{
public:
    void Init(int width, int height, std::string title);
    void Tick();

private:
    void Update();
    void Draw();
};

// Whether the play scene shows its pause screen, for what shows the game's state outside its
// frame; false before play first starts.
bool PlayIsPaused();
