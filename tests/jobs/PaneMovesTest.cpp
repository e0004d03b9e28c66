// The window-free rules of the main window: pane moves and menu states.

#include "jobs/PaneMoves.h"
#include "jobs/MenuStates.h"

#include "TestEnv.h"

#include <filesystem>

namespace dorvan::jobs {
namespace {

TEST(PaneMoves, SynchronisationMovesTheOtherPaneOneLevelWhenInStep)
{
    // An empty expected path means that the other pane stays put. Going down, the last components
    // must agree apart from case, and the other pane keeps its own spelling: "/b/X" becomes
    // "/b/X/sub". Going up, the parents' names must agree as well, so "/b/q/sub" does not follow a
    // move from "/a/x/sub" to "/a/x".
    struct Case
    {
        const char *name, *previous, *now, *other, *expected;
    } cases[] = {
        {"down", "/a/x", "/a/x/sub", "/b/x", "/b/x/sub"},
        {"down, other's case differs", "/a/x", "/a/x/sub", "/b/X", "/b/X/sub"},
        {"down, full-width case differs", "/a/ｘ", "/a/ｘ/sub", "/b/Ｘ", "/b/Ｘ/sub"},
        {"up", "/a/x/sub", "/a/x", "/b/x/sub", "/b/x"},
        {"up to the root", "/x", "/", "/x", "/"},
        {"not in step", "/a/x", "/a/x/sub", "/b/y", ""},
        {"several levels up", "/a/x/y/z", "/a/x", "/b/x/y/z", ""},
        {"up, other's parent differs", "/a/x/sub", "/a/x", "/b/q/sub", ""},
        {"sideways", "/a/x", "/a/y", "/b/x", ""},
        {"unchanged", "/a/x", "/a/x", "/b/x", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(synchroTarget(c.previous, c.now, c.other), c.expected) << c.name;
}

class PaneDirectoryTest : public test::TempDirTest
{
};

TEST_F(PaneDirectoryTest, GoneDirectoriesFallBackToTheirNearestParent)
{
    std::filesystem::create_directories(path("kept"));
    // Two missing levels are climbed, not just one.
    EXPECT_EQ(nearestExistingDirectory(path("kept/gone/deeper")), path("kept"));
    // A directory that exists is returned too, but without its trailing separator.
    EXPECT_EQ(nearestExistingDirectory(path("kept/")), path("kept"));
    EXPECT_EQ(nearestExistingDirectory(""), "/");
    EXPECT_EQ(withoutSep("/a/b//"), "/a/b");
    // The root keeps its separator; stripping it would leave an empty path.
    EXPECT_EQ(withoutSep("/"), "/");
    EXPECT_EQ(pathComponents("/a//b/"), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(pathComponents("/").empty());
}

TEST(MenuStates, DirectCharsetCodeIsClearedAndListedCodesKept)
{
    settings::CompareOptions o;
    // The empty code must survive as well as the listed ones; only a code outside the list is
    // emptied.
    for (const char *kept : {"EUC-JP", "FULLAUTO(遅め)", ""}) {
        o.CharsetCode = kept;
        clearDirectCharsetCode(o);
        EXPECT_EQ(o.CharsetCode, kept);
    }
    o.CharsetCode = "CP1252"; // entered directly during an earlier run
    clearDirectCharsetCode(o);
    EXPECT_EQ(o.CharsetCode, "");
}

TEST(MenuStates, MatchMenuMarksTheItemOfOptMatch)
{
    // 5 has a menu item of its own. 7 has none, so the extra item is marked and shown, with the
    // number in its caption.
    const MatchMenuState five = matchMenuState(5);
    EXPECT_EQ(five.marked, 1);
    EXPECT_FALSE(five.elseVisible);
    const MatchMenuState seven = matchMenuState(7);
    EXPECT_EQ(seven.marked, 4);
    EXPECT_TRUE(seven.elseVisible);
    EXPECT_EQ(seven.elseCaption, "Else(7行)");
}

} // namespace
} // namespace dorvan::jobs
