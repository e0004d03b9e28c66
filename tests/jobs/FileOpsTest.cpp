// The window-free file operations: send-to entries, their argument vectors
// and the copy into the other pane's directory.

#include "jobs/FileOps.h"

#include "TestEnv.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace dorvan::jobs {
namespace {

using test::readFile;
using test::writeFile;

// Adds nothing to TempDirTest; it gives the tests that touch the disk a suite of their own.
class FileOpsTest : public test::TempDirTest
{
};

TEST(ExecArguments, FieldCodesQuotingAndTheFileAsOneArgument)
{
    // The path holds a space, both kinds of quote and a dollar sign, so a second split or a shell
    // expansion would change it and fail the comparison.
    const std::string file = "/tmp/a b/it's \"$HOME\".txt";
    struct Case
    {
        const char *exec;
        std::vector<std::string> want; // empty: the value cannot be split
    } cases[] = {
        {"viewer %f", {"viewer", file}},
        {"viewer", {"viewer", file}},
        {"viewer --new-window %U", {"viewer", "--new-window", file}},
        {"viewer --file=%f", {"viewer", "--file=" + file}},
        {"\"/opt/my app/run\" %F", {"/opt/my app/run", file}},
        {"viewer %i %c %f", {"viewer", "Viewer", file}},
        {"viewer 100%% %f", {"viewer", "100%", file}},
        {"viewer \"lit %f\"", {"viewer", "lit %f", file}},
        {"viewer \"a \\\"q\\\" \\$x\"", {"viewer", "a \"q\" $x", file}},
        {"viewer   %k", {"viewer", "/s/v.desktop", file}},
        {"viewer \"unclosed", {}},
        {"%i", {}},
    };
    // When no field code takes the file, it is appended as the last argument: "viewer" alone gives
    // viewer and the file. A %f inside quotes stays literal, so "lit %f" is followed by the file
    // too. A lone %i expands to nothing, which leaves no program to run and so no vector.
    for (const Case &c : cases) {
        // %k yields the second member, the path of the entry, and %c the fourth, "Viewer".
        SendToItem item{"v", "/s/v.desktop", c.exec, "Viewer"};
        auto got = execArguments(item, file);
        if (c.want.empty()) {
            EXPECT_FALSE(got.has_value()) << c.exec;
            continue;
        }
        // ASSERT leaves the test here, so the empty optional is not dereferenced below.
        ASSERT_TRUE(got.has_value()) << c.exec;
        EXPECT_EQ(*got, c.want) << c.exec;
    }
}

TEST_F(FileOpsTest, SendToFolderOffersOnlyRunnableApplicationEntries)
{
    const std::string folder = path("SendTo");
    // Writes the header that makes a valid application entry, so each body shows just what sets
    // its case apart.
    auto entry = [&](const std::string &name, const std::string &body) {
        writeFile(folder + "/" + name, "[Desktop Entry]\nType=Application\n" + body);
    };
    entry("editor.desktop", "Name=Editor\nExec=sh -c true %f\n");
    entry("Archive.DESKTOP", "Exec=sh\n");
    entry("hidden.desktop", "Exec=sh\nHidden=true\n");
    entry("term.desktop", "Exec=sh\nTerminal=true\n");
    entry("missing.desktop", "Exec=sh\nTryExec=no-such-program-here\n");
    entry("present.desktop", "Exec=sh\nTryExec=sh\n");
    entry("3.5 floppy.desktop", "Exec=sh\n");
    entry("3ｲﾝﾁFD.desktop", "Exec=sh\n");
    entry("noexec.desktop", "Name=x\n");
    writeFile(folder + "/notes.txt", "[Desktop Entry]\nType=Application\nExec=sh\n");
    writeFile(folder + "/link.desktop", "[Desktop Entry]\nType=Link\nURL=x\n");
    writeFile(folder + "/other.desktop", "[Other]\nType=Application\nExec=sh\n");

    std::vector<std::string> captions;
    for (const SendToItem &i : listSendToItems(folder))
        captions.push_back(i.caption);
    // Captions come from the file names, not from Name=: editor.desktop says Editor but is listed
    // as "editor". The extension matches in either case, as Archive.DESKTOP shows. The two floppy
    // entries are dropped for their names, since their bodies equal that of Archive.
    EXPECT_EQ(captions, (std::vector<std::string>{"Archive", "editor", "present"}));
    // A folder that does not exist gives an empty list, not an error.
    EXPECT_TRUE(listSendToItems(path("none")).empty());
}

TEST_F(FileOpsTest, SendToEntryRunsItsProgramWithAPathHoldingSpacesAsOneArgument)
{
    const std::string script = path("bin/record");
    // The script writes its argument count and first argument to a file named after itself plus
    // ".out", which is how the test sees what the program received.
    writeFile(script, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"$0.out\"\n");
    ::chmod(script.c_str(), 0755);
    writeFile(path("SendTo/Record.desktop"),
              "[Desktop Entry]\nType=Application\nExec=\"" + script + "\" %f\n");
    const std::string target = path("my dir/a 'b' \"$c\".txt");
    writeFile(target, "x");

    auto items = listSendToItems(path("SendTo"));
    ASSERT_EQ(items.size(), 1u);
    auto args = execArguments(items[0], target);
    ASSERT_TRUE(args.has_value());
    pid_t pid = ::fork();
    if (pid == 0) {
        std::vector<char *> argv;
        // argv points into the strings of args, so args has to stay alive and unchanged until
        // execv has taken over.
        for (std::string &a : *args)
            argv.push_back(a.data());
        // execv finds the end of the vector by this null pointer.
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    // The output file is complete only once the child has ended, so the wait must come before the
    // read.
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_EQ(readFile(script + ".out"), "1\n" + target + "\n");
}

TEST_F(FileOpsTest, CopyReplacesWholeAndKeepsTimeAndMode)
{
    const std::string src = path("old/a.txt");
    writeFile(src, "price=999\n");
    ::chmod(src.c_str(), 0640);
    // utimensat takes the access time first and the modification time second. The nanoseconds
    // differ so that swapping the two, or keeping whole seconds only, fails the check on st_mtim.
    const timespec times[2] = {{1600000000, 123456789}, {1600000000, 987654321}};
    ASSERT_EQ(::utimensat(AT_FDCWD, src.c_str(), times, 0), 0);
    // The previous target is longer than the source; writing over it without cutting it would
    // leave a tail.
    writeFile(path("new/a.txt"), "price=100 and a longer previous text\n");

    CopyOutcome out = copyIntoDirectory(src, path("new"));
    ASSERT_EQ(out.result, CopyResult::Copied) << out.error;
    EXPECT_EQ(out.target, path("new/a.txt"));
    EXPECT_EQ(readFile(out.target), "price=999\n");
    struct stat st;
    ASSERT_EQ(::stat(out.target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1600000000);
    EXPECT_EQ(st.st_mtim.tv_nsec, 987654321);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // Exactly one entry may remain: a temporary file left beside the target would make two.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path("new")),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(FileOpsTest, CopyRefusesItselfAMissingSourceAndReportsTheReason)
{
    const std::string src = path("d/a.txt");
    writeFile(src, "keep me\n");
    EXPECT_EQ(copyIntoDirectory(src, path("d")).result, CopyResult::SameFile);
    // The same directory in another spelling; comparing path strings alone would miss it.
    EXPECT_EQ(copyIntoDirectory(src, path("d/../d/")).result, CopyResult::SameFile);
    EXPECT_EQ(readFile(src), "keep me\n");

    // The directory e is not made either, yet the answer is about the source.
    EXPECT_EQ(copyIntoDirectory(path("d/gone.txt"), path("e")).result, CopyResult::SourceMissing);

    CopyOutcome out = copyIntoDirectory(src, path("no/such/dir"));
    EXPECT_EQ(out.result, CopyResult::Failed);
    EXPECT_EQ(out.error, "No such file or directory");
}

} // namespace
} // namespace dorvan::jobs
