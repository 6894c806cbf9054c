// The browser's captures reach the player as downloads: the game writes them into emscripten's
// in-memory file system, and the page offers each finished file (downloads.js).

#include "platform/files.h"

// downloads.js
extern "C" void zephlitOfferDownload(const char *path);

void CaptureSaved(const std::string &path)
{
    zephlitOfferDownload(path.c_str());
}
