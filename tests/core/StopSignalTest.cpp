#include "core/StopSignal.h"

#include "TestEnv.h"

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace dorvan::core {
namespace {

using StopSignalTest = test::TempDirTest;

// The first signal only asks the job to stop; the second ends the program
// at once with 128 + the signal, removing the noted files and then the
// noted directories that held them (a private directory of its own).
TEST_F(StopSignalTest, ASecondSignalRemovesNotedFilesThenTheirDirectory)
{
    const std::string privateDir = path("private");
    const std::string kept = path("kept.txt");
    std::filesystem::create_directories(privateDir);
    test::writeFile(privateDir + "/report.tmp", "unfinished");
    test::writeFile(privateDir + "/(none)", "");
    test::writeFile(kept, "not noted");
    const pid_t pid = ::fork();
    if (pid == 0) {
        installStopSignals();
        holdUnfinishedDirectory(privateDir.c_str());
        holdUnfinishedFile((privateDir + "/report.tmp").c_str());
        holdUnfinishedFile((privateDir + "/(none)").c_str());
        const int released = holdUnfinishedFile(kept.c_str());
        releaseUnfinishedFile(released);
        std::raise(SIGTERM);
        if (stopSignal() != SIGTERM)
            ::_exit(3);
        std::raise(SIGTERM);
        ::_exit(4); // not reached: the second signal ends the program
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
    EXPECT_FALSE(std::filesystem::exists(privateDir));
    EXPECT_TRUE(std::filesystem::exists(kept)) << "a released note removes nothing";
}

// A pool of threads writing three outputs each holds many unfinished
// files at once: each of them is noted.
TEST(StopSignalNotes, EveryOutputOfAPoolOfPairsIsNoted)
{
    std::vector<int> handles;
    for (int i = 0; i < 64 * 3; ++i)
        handles.push_back(holdUnfinishedFile(("/nowhere/out" + std::to_string(i)).c_str()));
    for (int h : handles) {
        EXPECT_GE(h, 0);
        releaseUnfinishedFile(h);
    }
}

} // namespace
} // namespace dorvan::core
