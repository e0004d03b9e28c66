/*
 * Checks how paths are cut into parts and joined again, how existence is tested on real files, and
 * how message lines are folded into one.
 */
#include "core/Paths.h"
#include "core/RunServices.h"

#include "TestEnv.h"

namespace dorvan::core {
namespace {

TEST(PathsTest, PathParts)
{
    struct Case
    {
        // A path without a slash gets "./" as its directory and an empty file name, though base
        // and extension are still filled. In the result name dots turn into underscores: "a.b.c"
        // gives "a_b_c".
        const char *path, *dir, *file, *base, *ext, *result;
    } cases[] = {
        {"/src/main.c", "/src/", "main.c", "main", ".c", "main_c"},
        {"/a.b/noext", "/a.b/", "noext", "noext", "", "noext"},
        {"/d/a.b.c", "/d/", "a.b.c", "a.b", ".c", "a_b_c"},
        {"a.txt", "./", "", "a", ".txt", "a_txt"},
        {"/work/", "/work/", "", "", "", ""},
        {"x", "./", "", "x", "", "x"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(DirPart(c.path), c.dir) << c.path;
        EXPECT_EQ(FileNamePart(c.path), c.file) << c.path;
        EXPECT_EQ(BaseNamePart(c.path), c.base) << c.path;
        EXPECT_EQ(ExtPart(c.path), c.ext) << c.path;
        EXPECT_EQ(ResultBaseName(c.path), c.result) << c.path;
    }
    EXPECT_EQ(DirWithSep("/work"), "/work/");
    EXPECT_EQ(DirWithSep("/work/"), "/work/");
    EXPECT_EQ(DirWithSep("C"), "C/") << "a one-character path is an ordinary name";
    EXPECT_EQ(DirWithoutSep("/work/"), "/work");
    // Each star takes the whole text, so two stars repeat it.
    EXPECT_EQ(expandPattern("R_*_*.TXT", "a_b_c"), "R_a_b_c_a_b_c.TXT");
}

class PathExistsTest : public test::TempDirTest
{
};

TEST_F(PathExistsTest, SpacesDirectoriesAndFiles)
{
    test::writeFile(path("f.txt"), "x");
    EXPECT_FALSE(PathExists("   "));
    EXPECT_TRUE(PathExists(dir() + "/"));
    EXPECT_TRUE(PathExists(path("f.txt")));
    EXPECT_TRUE(PathExists("  " + path("f.txt") + " "));
    // A trailing slash asks for a directory, so a plain file fails.
    EXPECT_FALSE(PathExists(path("f.txt") + "/"));
    EXPECT_FALSE(PathExists(path("missing")));
    EXPECT_TRUE(IsDirectory(dir()));
    EXPECT_FALSE(IsDirectory(path("f.txt")));
}

TEST(RunServicesTest, MessageLinesJoin)
{
    // CR LF counts as one line break and gives one " / ".
    EXPECT_EQ(joinMessageLines("INFILE:No such file\r\n/a b.txt"),
              "INFILE:No such file / /a b.txt");
    EXPECT_EQ(joinMessageLines("a\nb\rc"), "a / b / c");
}

} // namespace
} // namespace dorvan::core
