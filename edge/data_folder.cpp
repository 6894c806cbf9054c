#include "edge/window.h"

#include <raylib.h>

#include <string>

static const char *const assets = "Assets";

// Where the data may be, from the program's folder: beside it (the Windows zip's folder), one up
// (the tarball's bin/, the build tree's build/) and the installed layout's data folder
// (<prefix>/games or <prefix>/bin next to <prefix>/share/zephlit).
static const char *const dataFolders[] = { "", "../", "../share/zephlit/" };

void RunFromDataFolder()
{
    if (DirectoryExists(assets)) return;
    const std::string program = GetApplicationDirectory();
    for (const char *folder : dataFolders)
    {
        const std::string candidate = program + folder;
        if (!DirectoryExists((candidate + assets).c_str())) continue;
        const std::string started = GetWorkingDirectory();
        if (!ChangeDirectory(candidate.c_str())) return;
        TraceLog(LOG_INFO, "SYSTEM: No Assets/ in %s: the game runs from %s, where its data is",
                 started.c_str(), GetWorkingDirectory());
        return;
    }
}
