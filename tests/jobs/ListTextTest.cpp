// The pane list texts: which names are listed, their one order, and the
// texts byte for byte.

#include "jobs/ListText.h"

#include "TestEnv.h"

#include <filesystem>
#include <unistd.h>

namespace dorvan::jobs {
namespace {

using test::writeFile;

class ListTextTest : public test::TempDirTest
{
protected:
    void files(const std::string &d, std::initializer_list<const char *> names)
    {
        std::filesystem::create_directories(path(d));
        for (const char *n : names)
            writeFile(path(d) + "/" + n, "x");
    }
    std::vector<std::string> list(const std::string &d) { return *ListFileNames(path(d)); }
};

TEST_F(ListTextTest, ListsFilesDirectlyInsideButNoDirectories)
{
    files("d", {"b.txt"});
    std::filesystem::create_directories(path("d/sub/deeper"));
    writeFile(path("d/sub/inner.txt"), "x");
    ::symlink(path("d/sub").c_str(), path("d/to_dir").c_str());
    ::symlink(path("d/b.txt").c_str(), path("d/to_file").c_str());
    EXPECT_EQ(list("d"), (std::vector<std::string>{"b.txt", "to_file"}));

    std::filesystem::create_directories(path("only_dirs/x"));
    EXPECT_EQ(listText(list("only_dirs")), "");
    EXPECT_FALSE(ListFileNames(path("missing")).has_value());
}

TEST_F(ListTextTest, NamesSortAndMatchInOneOrderWhateverTheirScript)
{
    // In Shift_JIS "é" would be "?" and sort before "a"; by code points it
    // sorts after every ASCII name, and so does the walk.
    const auto names = {"a.txt", "é.txt", "ｱ.txt", "ア.txt", "B.txt", "😀.txt"};
    files("old", names);
    files("new", names);
    EXPECT_EQ(listText(list("old")), "B.txt\na.txt\né.txt\nア.txt\nｱ.txt\n😀.txt");
    NameCompare c = compareNames(list("old"), list("new"));
    EXPECT_TRUE(c.added.empty());
    EXPECT_TRUE(c.deleted.empty());
    EXPECT_EQ(c.matching.size(), 6u);
}

TEST_F(ListTextTest, CompareTextIsCaseSensitiveWithEveryHeadingAfterAnEmptyLine)
{
    files("old", {"A.txt", "same.c", "gone.h"});
    files("new", {"a.txt", "same.c", "new.h"});
    EXPECT_EQ(compareText("/x/old", "/x/new", compareNames(list("old"), list("new"))),
              "OLD : /x/old\nNEW : /x/new\n"
              "\n追加されたファイル\na.txt\nnew.h\n"
              "\n削除されたファイル\nA.txt\ngone.h\n"
              "\n一致するファイル\nsame.c\n");
    EXPECT_EQ(compareText("o", "n", NameCompare{}),
              "OLD : o\nNEW : n\n\n追加されたファイル\n\n削除されたファイル\n\n一致するファイル\n");
}

} // namespace
} // namespace dorvan::jobs
