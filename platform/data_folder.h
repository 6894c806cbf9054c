#pragma once

#include "edge/not_for_scenes.h"

// The game reads Assets/ from its working directory. Started from another folder (a terminal
// elsewhere, a launcher, a shortcut without "Start in"), it runs from the folder its data is in
// instead, found from its own program's folder, as raylib games commonly do with
// ChangeDirectory(GetApplicationDirectory()). Started where Assets/ is, nothing changes.
void RunFromDataFolder();
