#pragma once

// The goals of the groups, and the goals line that says which hold.

#include "table.h"

#include <cstdio>
#include <string>
#include <vector>

// Goals of the scene rows.
const double cpuGoal = 1.03;          // game against the same-frame loop, every scene
const double medianTolerance = 0.001; // of the period
const double p99GoalMs = 17.0;
const double startupGoal = 1.2; // against the floor
const long memoryGoalKiB = 8 * 1024;

// The screenshot rows: ten F12 presses in the menu and ten in play (game_driver.cpp). A
// screenshot costs no frame when the longest frame stays within 25 ms and the p99 within 1 ms
// of the same scene without screenshots.
const int screenshotsPressed = 20;
const double screenshotP99ToleranceMs = 1.0;

// Goals of the browser rows, whose reference is a bare web loop in the same browser.
const double fpsGoal = 59.5; // frames per second over a scene's ten seconds: 60 when rounded
const double browserP99GoalMs = 20.0;
const double firstFrameGoalMs = 1000.0;
// Over the slow link, served gzip-compressed: the first frame within 0.9 s, and within 60 ms
// of the link's floor (what the link alone takes to bring the bytes).
const double slowFirstFrameGoalMs = 900.0;
const double slowOverFloorGoalMs = 60.0;
// The game's speed in game frames a second, whatever the browser's animation frame rate.
const double speedGoal = 60.0;
const double speedToleranceFps = 1.0;
// The release's web zip: its three files' gzip copies in all (tests/release/run.sh checks it too).
const long gzipGoalBytes = 85 * 1000;
const double browserCpuGoal = 1.10;

// What one group's goals line says: each goal with the figure it was judged on.
struct Goals
{
    std::vector<std::string> held, missed, undecided;
    void Judge(bool holds, const std::string &goal, const std::string &figure)
    {
        (holds ? held : missed).push_back(goal + " (" + figure + ")");
    }
    // A ratio measured run by run holds when every run's does and misses when every run's does;
    // when the runs fall on both sides, the noise decides, and the line says so.
    void JudgeSpread(double low, double high, double goal, const std::string &name, const std::string &figure)
    {
        std::vector<std::string> &list = high <= goal ? held : low > goal ? missed : undecided;
        list.push_back(name + " (" + figure + ")");
    }
    void Print(const std::string &group) const
    {
        auto list = [](const std::vector<std::string> &v) {
            std::string s;
            for (const std::string &g : v)
                s += (s.empty() ? "" : "; ") + g;
            return s.empty() ? std::string("none") : s;
        };
        std::printf("goals %s: hold: %s. do not hold: %s.", group.c_str(), list(held).c_str(),
                    list(missed).c_str());
        if (!undecided.empty()) std::printf(" runs on both sides: %s.", list(undecided).c_str());
        std::printf("\n");
    }
};

// Prints how many screenshots each run saved and judges the screenshot goals: a file for every
// press, no frame over 25 ms, the p99 close to the same scenes without F12.
void JudgeScreenshots(Goals &goals, const std::string &group, const std::vector<double> &saved,
                      const Worst &w, double p99Over, const char *p99Scene);
