#pragma once

// The table's groups: the desktop's (also run under wine through a PREFIX) in desktop_groups.cpp,
// the browser's in browser_groups.cpp.

#include <string>
#include <vector>

// The game, the same-frame loop and the one-text floor in every scene; the CPU ratio is against
// the same-frame loop, start-up and memory against the floor.
int SceneGroup(const std::string &group, int runs, const std::vector<std::string> &prefix, char **paths);

// The menu and the play scene while Ctrl+F12 records, against the same scenes not recording,
// then one long run whose play and pause make a 60-second recording, for its memory.
int RecordingGroup(const std::string &group, int runs, const std::vector<std::string> &prefix,
                   const char *path);

// The menu and the play scene with ten F12 presses each, against the same scenes without.
int ScreenshotGroup(const std::string &group, int runs, const std::vector<std::string> &prefix,
                    const char *path);

int InstructionGroup(const std::string &group, char **paths);

// The game's page in headless Chromium against the bare web loop drawing the same frames, from
// the runs bench/browser.py measured, on stdin. The machine line covers the measuring, which
// runs while this waits for its records.
int BrowserGroup(const std::string &group);

// The game's page with F12 pressed once a second ("web F12") and recording with Ctrl+F12 ("web
// rec."), each against the same scenes without, from the runs bench/browser.py measured.
int BrowserCaptureGroups();

// The game's page in WebKit, and the game's speed in Chromium and WebKit on displays of 30 and
// 144 Hz and in a cross-origin frame, from the runs bench/browser.py measured ("engines").
int BrowserEngineGroups();

// The game against the same-frame loop paced by raylib's spinning wait and by a plain sleep, a
// minute of each scene: CPU, frames a second, the intervals' spread and the late frames. With
// PRESENTED (bench/presented.cpp) the frames are timed as the X server receives them.
int PacingGroup(const std::string &group, int runs, std::vector<std::string> prefix, char **paths,
                const char *presented);
void PrintPacingHeader();
