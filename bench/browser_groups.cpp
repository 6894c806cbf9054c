#include "goals.h"
#include "groups.h"
#include "runs.h"
#include "statistics.h"
#include "table.h"

#include <cstdio>
#include <iostream>

namespace
{
// The slow link as bench/browser.py sets it up: its latency is each request's round trip.
const double slowRoundTripMs = 150.0;
const double slowBytesPerSecond = 1.6e6 / 8;

struct SlowLink
{
    Spread first;
    double floorMs = 0;
};

// The first frame over the slow link, median of the runs, against the link's floor: the page's
// round trip and its files' (which start together), and the bytes one run took at the link's
// speed. Nothing can come sooner.
SlowLink PrintSlowLink(const std::string &group, const Program &slow, const char *encoding)
{
    SlowLink link;
    std::vector<double> first;
    for (const Run &run : slow.runs)
        first.push_back(run.startupMs);
    link.first = SpreadOf(first);
    long sent = 0;
    for (const LoadedFile &f : slow.runs.front().files)
        sent += f.sent;
    link.floorMs = 2 * slowRoundTripMs + sent * 1000.0 / slowBytesPerSecond;
    std::printf("%-9s slow link (1.6 Mbit/s, 150 ms, no cache, %s): navigation to first frame: game %.0f ms "
                "(%.0f-%.0f), %s bytes transferred; the link's floor %.0f ms (%+.0f ms)\n",
                group.c_str(), encoding, link.first.median, link.first.low, link.first.high,
                Thousands(sent).c_str(), link.floorMs, link.first.median - link.floorMs);
    return link;
}
} // namespace

// The game's page in headless Chromium against the bare web loop drawing the same frames, from
// the runs bench/browser.py measured, on stdin. The machine line covers the measuring, which
// runs while this waits for its records.
int BrowserGroup(const std::string &group)
{
    MachineTimes machine = MachineTimes::Now();
    Program game{ "game", {}, {}, "", {} }, bare{ "bare loop", {}, {}, "", {} },
        slowGzip{ "slow link", {}, {}, "", {} }, slowBrotli{ "slow link", {}, {}, "", {} };
    if (!ReadMeasuredRuns(
            std::cin,
            { { "game", &game }, { "bare", &bare }, { "slow", &slowGzip }, { "slow-br", &slowBrotli } }))
        return 1;
    const std::vector<int> scenes = { phaseMenu, phasePlay };
    Worst w = PrintScenes(group, { &game, &bare }, &bare, scenes);
    double lowestFps = 0;
    const char *lowestScene = "";
    PrintFps(group, game, bare, scenes, lowestFps, lowestScene);

    std::vector<double> firstGame, firstBare;
    for (const Run &run : game.runs)
        firstGame.push_back(run.startupMs);
    for (const Run &run : bare.runs)
        firstBare.push_back(run.startupMs);
    Spread first = SpreadOf(firstGame);
    std::printf("%-9s navigation to first frame: game %.0f ms (%.0f-%.0f), bare loop %.0f ms\n",
                group.c_str(), first.median, first.low, first.high, Median(firstBare));
    long gzip = PrintBytes(group, game);
    PrintBytes(group, bare);

    // The game's page once more over a player's slow link, its files served gzip- and
    // brotli-compressed, each against the link's floor.
    SlowLink gzipLink = PrintSlowLink(group, slowGzip, "gzip");
    PrintSlowLink(group, slowBrotli, "brotli");
    PrintMachine(group, machine);

    Goals goals;
    goals.Judge(lowestFps >= fpsGoal, "60 fps in menu and play",
                Figure("lowest run %.1f fps, %s", lowestFps, lowestScene));
    goals.Judge(w.p99 <= browserP99GoalMs, Figure("p99 <= %.0f ms", browserP99GoalMs),
                Figure("worst %.3f ms", w.p99));
    goals.Judge(first.median <= firstFrameGoalMs,
                Figure("first frame within %.1f s", firstFrameGoalMs / 1000),
                Figure("median %.0f ms, slowest run %.0f ms", first.median, first.high));
    goals.Judge(gzipLink.first.median <= slowFirstFrameGoalMs,
                Figure("first frame within %.1f s on the slow link, gzip", slowFirstFrameGoalMs / 1000),
                Figure("median %.0f ms, slowest run %.0f ms", gzipLink.first.median, gzipLink.first.high));
    goals.Judge(gzipLink.first.median - gzipLink.floorMs <= slowOverFloorGoalMs,
                Figure("within %.0f ms of the link's floor, gzip", slowOverFloorGoalMs),
                Figure("%+.0f ms", gzipLink.first.median - gzipLink.floorMs));
    goals.Judge(gzip <= gzipGoalBytes, Figure("at most %ld KB gzip in all", gzipGoalBytes / 1000),
                Thousands(gzip) + " bytes");
    goals.JudgeSpread(w.cpuLowest, w.cpuHighest, browserCpuGoal,
                      Figure("cpu <= %.2fx bare loop in menu and play", browserCpuGoal), CpuFigure(w));
    goals.Print(group);
    return 0;
}

// The game's page with F12 pressed once a second ("web F12") and recording with Ctrl+F12 ("web
// rec."), each against the same scenes without, from the runs bench/browser.py measured.
int BrowserCaptureGroups()
{
    MachineTimes machine = MachineTimes::Now();
    Program plain{ "", {}, {}, "", {} }, shooting{ "F12 x10", {}, {}, "", {} },
        recording{ "recording", {}, {}, "", {} };
    if (!ReadMeasuredRuns(std::cin, { { "plain", &plain }, { "F12", &shooting }, { "record", &recording } }))
        return 1;
    const std::vector<int> scenes = { phaseMenu, phasePlay };
    Program noF12 = plain, notRecording = plain;
    noF12.label = "no F12";
    notRecording.label = "not record.";

    std::string group = "web F12";
    Worst w = PrintScenes(group, { &shooting, &noF12 }, nullptr, scenes);
    double lowestFps = 0;
    const char *lowestScene = "", *p99Scene = "";
    PrintFps(group, shooting, noF12, scenes, lowestFps, lowestScene);
    std::vector<double> saved;
    for (const Run &run : shooting.runs)
        saved.push_back(run.screenshots);
    Goals f12;
    double p99Over = P99Over(shooting, noF12, scenes, p99Scene);
    JudgeScreenshots(f12, group, saved, w, p99Over, p99Scene);
    f12.Print(group);

    group = "web rec.";
    PrintScenes(group, { &recording, &notRecording }, nullptr, scenes);
    PrintFps(group, recording, notRecording, scenes, lowestFps, lowestScene);
    p99Over = P99Over(recording, notRecording, scenes, p99Scene);
    Goals rec;
    rec.Judge(p99Over <= screenshotP99ToleranceMs, "p99 within 1 ms of not record. in menu and play",
              Figure("worst %+.3f ms, %s", p99Over, p99Scene));
    rec.Judge(lowestFps >= fpsGoal, "60 fps while recording", Figure("lowest run %.1f fps", lowestFps));
    rec.Print(group);
    PrintMachine("web capt.", machine);
    return 0;
}

// The game's page in WebKit (menu, play, first frame on the loopback and over the slow link,
// gzip-compressed, the only encoding WebKitGTK asks for over plain HTTP), and the game's speed in
// Chromium and WebKit on displays of 30 and 144 Hz and in a host's frame from another origin
// before any input, from the runs bench/browser.py measured ("engines").
int BrowserEngineGroups()
{
    MachineTimes machine = MachineTimes::Now();
    Program webkit{ "game", {}, {}, "", {} }, webkitSlow{ "slow link", {}, {}, "", {} };
    struct Speed
    {
        const char *key, *label;
        Program program;
    };
    std::vector<Speed> speeds = {
        { "speed-chromium-30", "Chromium, 30 Hz display", {} },
        { "speed-chromium-144", "Chromium, 144 Hz display", {} },
        { "speed-chromium-frame", "Chromium, cross-origin frame before input", {} },
        { "speed-webkit-30", "WebKit, 30 Hz display", {} },
        { "speed-webkit-144", "WebKit, 144 Hz display", {} },
        { "speed-webkit-frame", "WebKit, cross-origin frame before input", {} },
    };
    std::vector<std::pair<std::string, Program *>> programs = { { "webkit", &webkit },
                                                                { "webkit-slow", &webkitSlow } };
    for (Speed &speed : speeds)
        programs.push_back({ speed.key, &speed.program });
    if (!ReadMeasuredRuns(std::cin, programs)) return 1;

    std::string group = "webkit";
    const std::vector<int> scenes = { phaseMenu, phasePlay };
    PrintScenes(group, { &webkit }, nullptr, scenes);
    Goals goals;
    for (int phase : scenes)
    {
        std::vector<double> fps;
        for (const Run &run : webkit.runs)
            fps.push_back(run.Fps(phase));
        Spread game = SpreadOf(fps);
        const char *scene = phase == phaseMenu ? "menu" : "play";
        std::printf("%-9s %s: %.1f game frames a second (%.1f-%.1f)\n", group.c_str(), scene, game.median,
                    game.low, game.high);
        goals.Judge(game.low >= speedGoal - speedToleranceFps && game.high <= speedGoal + speedToleranceFps,
                    Figure("the game's speed %.0f +- %.0f in %s", speedGoal, speedToleranceFps, scene),
                    Figure("%.1f-%.1f game frames a second", game.low, game.high));
    }
    std::vector<double> first;
    for (const Run &run : webkit.runs)
        first.push_back(run.startupMs);
    std::printf("%-9s navigation to first frame: game %.0f ms\n", group.c_str(), Median(first));
    SlowLink link = PrintSlowLink(group, webkitSlow, "gzip");
    goals.Judge(link.first.median - link.floorMs <= slowOverFloorGoalMs,
                Figure("within %.0f ms of the link's floor, gzip", slowOverFloorGoalMs),
                Figure("%+.0f ms", link.first.median - link.floorMs));
    goals.Print(group);

    // A speed run's scene 1 is its game frames, scene 2 the animation frames it was shown in.
    group = "speed";
    Goals speedGoals;
    for (const Speed &speed : speeds)
    {
        std::vector<double> game, shown;
        for (const Run &run : speed.program.runs)
        {
            game.push_back(run.Fps(phaseMenu));
            shown.push_back(run.Fps(phasePlay));
        }
        Spread g = SpreadOf(game);
        std::printf(
            "%-9s %s: %.1f game frames a second (%.1f-%.1f), shown in %.1f animation frames a second\n",
            group.c_str(), speed.label, g.median, g.low, g.high, Median(shown));
        speedGoals.Judge(g.low >= speedGoal - speedToleranceFps && g.high <= speedGoal + speedToleranceFps,
                         Figure("%.0f +- %.0f, %s", speedGoal, speedToleranceFps, speed.label),
                         Figure("%.1f-%.1f", g.low, g.high));
    }
    speedGoals.Print(group);
    PrintMachine("engines", machine);
    return 0;
}
