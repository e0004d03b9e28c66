// The dispatch of every kind of job and the outcome it answers with.

#include "jobs/RunJob.h"

#include "JobsTestUtil.h"

namespace dorvan::jobs {
namespace {

using test::writeFile;

// The fixture lays out two small trees: a.txt differs in content, while b.txt holds the same bytes
// on both sides with modification times 100 seconds apart. Content and time therefore vary
// independently. googletest builds a fresh fixture for each TEST_F, so files, options and recorded
// service calls do not carry over between tests.
class RunJobTest : public test::TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        writeFile(path("old/a.txt"), "one\r\ntwo\r\n");
        writeFile(path("new/a.txt"), "one\r\n2\r\nthree\r\n");
        writeFile(path("old/b.txt"), "same\r\n");
        writeFile(path("new/b.txt"), "same\r\n");
        // The times are set after the writes, since writing a file would move its modification
        // time to now.
        test::setMtime(path("old/b.txt"), 1700000000);
        test::setMtime(path("new/b.txt"), 1700000100);
        // The Comp case writes its results into out/, so the directory has to be there. Nothing
        // here makes nodir/, and the last case depends on that.
        writeFile(path("out/.keep"), "");
    }

    core::JobOutcome run(const core::CompareJob &job, std::vector<NamePair> pairs,
                         std::vector<std::string> rows)
    {
        const JobEnv env{options, flags, services};
        return runJob(env, JobRequest{job, std::move(pairs), std::move(rows), "*.*"});
    }

    settings::CompareOptions options;
    core::StartupFlags flags;
    test::FakeServices services;
};

TEST_F(RunJobTest, EveryKindAnswersWithItsOutcome)
{
    core::CompareJob comp;
    comp.Kind = core::JobKind::Comp;
    comp.OldPath = path("old/a.txt");
    comp.NewPath = path("new/a.txt");
    comp.SelectedCount = 2;
    comp.OutputLocation = core::ResultLocation::ElseDir;
    comp.ElseDir = path("out/");
    core::CompareJob dirComp;
    dirComp.Kind = core::JobKind::DirComp;
    dirComp.OldPath = path("old/");
    dirComp.NewPath = path("new/");
    dirComp.OutputPath = path("DIR_COMP.lst");
    dirComp.DirCompRange = core::PathRange::Current;
    core::CompareJob dirEdit;
    dirEdit.Kind = core::JobKind::DirEdit;
    dirEdit.OldPath = path("old/");
    dirEdit.OutputPath = path("old.ddf");
    core::CompareJob stepCnt;
    stepCnt.Kind = core::JobKind::StepCnt;
    stepCnt.OldPath = path("new/a.txt");
    stepCnt.OutputPath = path("a_STP.TXT");
    core::CompareJob stepCsv;
    stepCsv.Kind = core::JobKind::StepCSV;
    stepCsv.OldPath = path("old/");
    stepCsv.OutputPath = path("STEP.CSV");
    // Copied once stepCnt is filled in, so the two jobs differ only in the output path and the
    // failure can be put down to the missing directory.
    core::CompareJob noOutput = stepCnt;
    noOutput.OutputPath = path("nodir/a_STP.TXT");

    // The StepCSV case names gone.txt, which SetUp does not write: one of its two units fails and
    // the job ends as Failed, yet STEP.CSV is still expected as an entry. The last case cannot
    // create its output, so it expects no units and no entry.
    struct Case
    {
        const char *what;
        const core::CompareJob &job;
        std::vector<NamePair> pairs;
        std::vector<std::string> rows;
        core::JobEnd end;
        std::int64_t units, differing, failed;
        std::string entry; // the last result entry's path, empty when none
    } cases[] = {
        {"Comp",
         comp,
         {{"a.txt", "a.txt"}, {"b.txt", "b.txt"}},
         {},
         core::JobEnd::Differences,
         2,
         1,
         0,
         path("out/b_txt_COMP.TXT")},
        {"DirComp", dirComp, {}, {}, core::JobEnd::Differences, 4, 2, 0, path("DIR_COMP.lst")},
        {"DirEdit", dirEdit, {}, {}, core::JobEnd::Done, 2, 0, 0, path("old.ddf")},
        {"StepCnt", stepCnt, {}, {}, core::JobEnd::Done, 1, 0, 0, path("a_STP.TXT")},
        {"StepCSV",
         stepCsv,
         {},
         {"a.txt", "gone.txt"},
         core::JobEnd::Failed,
         2,
         0,
         1,
         path("STEP.CSV")},
        {"StepCnt, no output directory", noOutput, {}, {}, core::JobEnd::Failed, 0, 0, 1, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // services is shared by all the cases; without clearing, what an earlier case recorded
        // would be counted against the next one's outcome.
        services.entries.clear();
        services.messages.clear();
        const core::CompareJob before = c.job;
        const core::JobOutcome o = run(c.job, c.pairs, c.rows);
        EXPECT_EQ(o.end, c.end);
        EXPECT_EQ(o.counts.units, c.units);
        EXPECT_EQ(o.counts.differing, c.differing);
        EXPECT_EQ(o.counts.failed, c.failed);
        // The outcome holds what the services were told.
        ASSERT_EQ(o.entries.size(), services.entries.size());
        // back() is undefined on an empty vector, so an outcome without entries is compared as an
        // empty path.
        EXPECT_EQ(o.entries.empty() ? "" : o.entries.back().path, c.entry);
        EXPECT_EQ(o.failures, services.messages);
        EXPECT_EQ(o.failures.empty(), c.failed == 0);
        // The caller's record does not change under it.
        EXPECT_EQ(c.job.OldPath, before.OldPath);
        EXPECT_EQ(c.job.NewPath, before.NewPath);
        EXPECT_EQ(c.job.OutputPath, before.OutputPath);
    }
    // The messages are cleared at the start of each round, so this sees those of the last case
    // only: noOutput has to stay at the end of the table.
    EXPECT_EQ(services.messages.back(),
              "dorvan: cannot create " + path("nodir/a_STP.TXT") + ": No such file or directory");
}

} // namespace
} // namespace dorvan::jobs
