#pragma once

// Files the capture tests look at from outside the game, and pipes the tests read.

#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

inline bool Exists(const std::string &path)
{
    return access(path.c_str(), F_OK) == 0;
}

inline std::string Contents(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// What the pipe `fd` gives up to its first newline, without it: a line another process writes
// once it is ready (an X server's display number).
inline std::string ReadLine(int fd)
{
    std::string line;
    char c;
    while (read(fd, &c, 1) == 1 && c != '\n')
        line += c;
    return line;
}

// The menu's picture copied into a test's own Assets folder.
inline void CopyPicture(const std::string &assets)
{
    std::ifstream from("Assets/birddrawing.png", std::ios::binary);
    std::ofstream to(assets + "/birddrawing.png", std::ios::binary);
    to << from.rdbuf();
}
