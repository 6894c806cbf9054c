// A screenshot's file from outside: a picture has its name only once it is whole, its number is
// held meanwhile by a part file (screenshotNNN.png.part) that another game in the same folder
// respects, and a name taken meanwhile never loses the picture or the file already there.

#include "files.h"
#include "harness.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <dirent.h>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <unistd.h>

// How the folder's file system renames, for the game's calls (linked in through --wrap).
enum class Renames
{
    natively,         // renameat2 with RENAME_NOREPLACE
    withoutNoReplace, // NFS, some FUSE file systems: the flag is refused, hard links work
    withoutLinks,     // FAT, some shared folders: neither
};
static Renames renames = Renames::natively;

extern "C" {
int __real_renameat2(int fromFolder, const char *from, int toFolder, const char *to, unsigned int flags);
int __real_link(const char *from, const char *to);

int __wrap_renameat2(int fromFolder, const char *from, int toFolder, const char *to, unsigned int flags)
{
    if (renames == Renames::natively) return __real_renameat2(fromFolder, from, toFolder, to, flags);
    errno = EINVAL;
    return -1;
}

int __wrap_link(const char *from, const char *to)
{
    if (renames != Renames::withoutLinks) return __real_link(from, to);
    errno = EPERM;
    return -1;
}
}

namespace
{
// Whether the file is a whole PNG of the menu's size, as raylib reads it.
bool WholeMenuPicture(const std::string &path)
{
    Image image = LoadImage(path.c_str());
    bool whole = image.data != nullptr && image.width == 800 && image.height == 450;
    UnloadImage(image);
    return whole;
}

void PressF12(Frame &f, int at)
{
    if (f.sceneFrame == at) f.RealKeyDown(KEY_F12);
    if (f.sceneFrame == at + 2) f.RealKeyUp(KEY_F12);
}
} // namespace

// Another game in the same folder is encoding screenshot000.png (its part file is there): F12
// takes the next number, and in every frame until the game ends, any screenshot under its
// final name is a whole picture.
TEST(CaptureFiles, ScreenshotHasItsNameOnlyOnceWholeAndPassesOverAnotherGamesNumber)
{
    const std::string othersPart = "another game's picture, still being encoded";
    std::string folder;
    std::vector<int> brokenAt, partAt;
    std::string part000, shot000, shot001, part001;
    RunLog log = RunGameIn(
        [&](const std::string &assets) {
            CopyPicture(assets);
            folder = assets.substr(0, assets.rfind('/'));
            std::ofstream(folder + "/screenshot000.png.part") << othersPart;
        },
        [&](Frame &f) {
            if (f.scene != Scene::titleMenu) return;
            PressF12(f, 10);
            for (const char *name : { "/screenshot000.png", "/screenshot001.png" })
                if (Exists(folder + name) && !WholeMenuPicture(folder + name))
                    brokenAt.push_back(f.sceneFrame);
            if (Exists(folder + "/screenshot001.png.part")) partAt.push_back(f.sceneFrame);
            if (f.sceneFrame == 60) f.Quit();
        },
        3000,
        [&](const std::string &dir) {
            part000 = Contents(dir + "/screenshot000.png.part");
            shot000 = Exists(dir + "/screenshot000.png") ? "there" : "";
            shot001 = WholeMenuPicture(dir + "/screenshot001.png") ? "whole" : "";
            part001 = Exists(dir + "/screenshot001.png.part") ? "left behind" : "";
        });
    EXPECT_EQ(log.exitCode, 0);
    EXPECT_TRUE(brokenAt.empty()) << "a broken picture under its name in menu frame " << brokenAt.front();
    EXPECT_FALSE(partAt.empty()) << "the picture was never encoded under its part file";
    EXPECT_EQ(part000, othersPart);
    EXPECT_EQ(shot000, "");
    EXPECT_EQ(shot001, "whole");
    EXPECT_EQ(part001, "");
    EXPECT_NE(log.output.find("INFO: SYSTEM: [screenshot001.png] Screenshot taken successfully"),
              std::string::npos)
        << log.output;
}

namespace
{
const std::string writtenMeanwhile = "written meanwhile by something else";

std::set<std::string> Listing(const std::string &folder)
{
    std::set<std::string> names;
    if (DIR *dir = opendir(folder.c_str()))
    {
        while (dirent *entry = readdir(dir))
            if (entry->d_name[0] != '.') names.insert(entry->d_name);
        closedir(dir);
    }
    return names;
}

// What a game in a folder of its own leaves there when F12 is pressed in the menu's frames
// `presses` and something else writes `writtenMeanwhile` under the name `taken` the moment that
// picture's part file is made (the frame F12 acts in has claimed the number and is not presented
// yet: the picture cannot have been named). The game quits in menu frame `quitAt`.
struct NameTaken
{
    RunLog log;
    bool claimed = false;
    std::set<std::string> listing;
    // Each screenshot in the folder: "whole" for a whole picture of the menu, else its contents.
    std::map<std::string, std::string> shots;
};

NameTaken TakeANameWhileEncoding(std::initializer_list<int> presses, const std::string &taken, int quitAt)
{
    NameTaken result;
    std::string folder;
    result.log = RunGameIn(
        [&](const std::string &assets) {
            CopyPicture(assets);
            folder = assets.substr(0, assets.rfind('/'));
        },
        [&](Frame &f) {
            if (f.scene != Scene::titleMenu) return;
            for (int at : presses)
                PressF12(f, at);
            if (!result.claimed && Exists(folder + "/" + taken + ".part"))
            {
                result.claimed = true;
                std::ofstream(folder + "/" + taken) << writtenMeanwhile;
            }
            if (f.sceneFrame == quitAt) f.Quit();
        },
        3000,
        [&](const std::string &dir) {
            result.listing = Listing(dir);
            for (const std::string &name : result.listing)
                if (name.rfind("screenshot", 0) == 0)
                    result.shots[name] =
                        WholeMenuPicture(dir + "/" + name) ? "whole" : Contents(dir + "/" + name);
        });
    return result;
}
} // namespace

// A file named screenshot000.png appears while F12's picture is encoded (something else wrote
// it): that file stays as it was, and the picture takes the next number, which the log names.
TEST(CaptureFiles, NameTakenWhileEncodingKeepsBothFiles)
{
    NameTaken run = TakeANameWhileEncoding({ 10 }, "screenshot000.png", 60);
    EXPECT_EQ(run.log.exitCode, 0);
    ASSERT_TRUE(run.claimed) << run.log.output;
    const std::string &shot000 = run.shots["screenshot000.png"];
    EXPECT_TRUE(shot000 == writtenMeanwhile)
        << "screenshot000.png replaced by " << shot000.size() << " bytes";
    EXPECT_EQ(run.shots["screenshot001.png"], "whole");
    EXPECT_NE(run.log.output.find("INFO: SYSTEM: [screenshot001.png] Screenshot taken successfully"),
              std::string::npos)
        << run.log.output;
}

namespace
{
struct RenameCase
{
    const char *name;
    Renames way;
};

void PrintTo(const RenameCase &c, std::ostream *os)
{
    *os << c.name;
}

class CaptureFilesRenaming : public ::testing::TestWithParam<RenameCase>
{
protected:
    void TearDown() override { renames = Renames::natively; }
};
} // namespace

// Two screenshots, the second's name taken by something else while it is encoded, on each kind
// of file system: the folder ends with whole pictures under their names, the other file as it
// was, and no part file.
TEST_P(CaptureFilesRenaming, ScreenshotsLeaveNoPartFileWhereverTheyAreNamed)
{
    renames = GetParam().way;
    NameTaken run = TakeANameWhileEncoding({ 10, 40 }, "screenshot001.png", 90);
    EXPECT_EQ(run.log.exitCode, 0);
    ASSERT_TRUE(run.claimed) << run.log.output;
    EXPECT_EQ(run.listing, (std::set<std::string>{ "Assets", "screenshot000.png", "screenshot001.png",
                                                   "screenshot002.png" }));
    EXPECT_EQ(run.shots["screenshot000.png"], "whole");
    EXPECT_EQ(run.shots["screenshot001.png"], writtenMeanwhile);
    EXPECT_EQ(run.shots["screenshot002.png"], "whole");
    for (const char *name : { "screenshot000.png", "screenshot002.png" })
        EXPECT_NE(
            run.log.output.find("INFO: SYSTEM: [" + std::string(name) + "] Screenshot taken successfully"),
            std::string::npos)
            << run.log.output;
}

INSTANTIATE_TEST_SUITE_P(CaptureFiles, CaptureFilesRenaming,
                         ::testing::Values(RenameCase{ "Natively", Renames::natively },
                                           RenameCase{ "WithoutNoReplace", Renames::withoutNoReplace },
                                           RenameCase{ "WithoutHardLinks", Renames::withoutLinks }),
                         [](const ::testing::TestParamInfo<RenameCase> &info) {
                             return std::string(info.param.name);
                         });
