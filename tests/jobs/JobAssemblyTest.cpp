/*
 * Pins down how the state of the two file panes becomes a job or a refusal, and how the texts
 * around a job are built. Most tests make panes as plain data with pane(), pass them to an
 * assemble or check function and look at the result: an accepted selection fills request, a
 * refused one fills message. Messages, captions and previews are compared character for character,
 * line breaks and trailing spaces included. Tests that depend on real directories or files use the
 * JobAssemblyFileTest fixture.
 */
#include "jobs/JobAssembly.h"
#include "jobs/JobTexts.h"
#include "jobs/OutputChoice.h"

#include "JobsTestUtil.h"

#include <filesystem>

namespace dorvan::jobs {
namespace {

using test::writeFile;

// Builds a pane whose highlighted directory equals the shown one; tests that need them to differ
// change it afterwards. Selected holds row indexes into names, in any order, and current is a row
// index too, with -1 for no current row.
PaneState pane(std::string dir, std::vector<std::string> names, std::vector<size_t> selected,
               long current = -1)
{
    PaneState p;
    p.directory = std::move(dir);
    p.highlightedDirectory = p.directory;
    p.names = std::move(names);
    p.selectedRows = std::move(selected);
    p.currentRow = current;
    return p;
}

TEST(JobAssemblyTest, SelectedNamePrefersTheSelectedCurrentRow)
{
    const struct
    {
        const char *name;
        std::vector<size_t> selected;
        long current;
        const char *expected;
    } cases[] = {
        {"current row selected", {0, 2}, 2, "c"},  {"current row not selected", {2, 1}, 0, "b"},
        {"no current row", {2}, -1, "c"},          {"nothing selected", {}, 1, ""},
        {"row out of range ignored", {7}, -1, ""},
    };
    // The current row counts only if it is also selected. Otherwise the lowest selected row is
    // taken, whatever the order of the vector: {2, 1} with current row 0 gives row 1, "b". Row 7
    // of three names is ignored, which leaves an empty name.
    for (const auto &c : cases) {
        PaneState p = pane("/d", {"a", "b", "c"}, c.selected, c.current);
        EXPECT_EQ(selectedName(p), c.expected) << c.name;
    }
}

TEST(JobAssemblyTest, NamesCompareWithoutRegardToCaseAcrossScripts)
{
    EXPECT_TRUE(sameNameIgnoringCase("Main.C", "main.c"));
    EXPECT_TRUE(sameNameIgnoringCase("ａｂｃ.txt", "ＡＢＣ.TXT")); // full-width letters fold too
    EXPECT_FALSE(sameNameIgnoringCase("main.c", "main.cc"));
    EXPECT_FALSE(sameNameIgnoringCase("旧.txt", "新.txt"));
}

// The checks of BtnRun, in their order, with the exact message texts.
TEST(JobAssemblyTest, TextCompareChecksAndTheirMessages)
{
    const std::vector<std::string> abc = {"a.txt", "b.txt", "c.txt"};
    // The bracketed words tell two mismatches apart: "No Select" means the other pane lists the
    // name but it is not selected, "Nothing" means that pane does not list it. A duplicate is
    // reported by its directory when several files are selected and by its full path when it is
    // one file.
    const struct
    {
        const char *name;
        PaneState oldPane;
        PaneState newPane;
        const char *message;
    } cases[] = {
        {"no Old file", pane("/o", abc, {}), pane("/n", abc, {0}), "旧ファイルが未設定です"},
        {"no New file", pane("/o", abc, {0}), pane("/n", abc, {}), "新ファイルが未設定です"},
        {"third Old name listed but not selected in New", pane("/o", abc, {0, 1, 2}),
         pane("/n", abc, {0, 1}),
         "旧ファイルと新ファイルが一致していません\n（旧） [ c.txt ]　　（新） [ No Select ]"},
        {"New name that the Old pane does not list", pane("/o", {"a.txt"}, {0}),
         pane("/n", {"a.txt", "z.txt"}, {0, 1}),
         "旧ファイルと新ファイルが一致していません\n（旧） [ Nothing ]　　（新） [ z.txt ]"},
        {"Old name missing in New", pane("/o", abc, {0, 2}), pane("/n", {"a.txt"}, {0}),
         "旧ファイルと新ファイルが一致していません\n（旧） [ c.txt ]　　（新） [ Nothing ]"},
        {"same directory, several files", pane("/d", abc, {0, 1}), pane("/d", abc, {0, 1}),
         "旧ファイルと新ファイルが重複しています\n[ /d ]"},
        {"same single file", pane("/d/", abc, {1}), pane("/d", abc, {1}),
         "旧ファイルと新ファイルが重複しています\n[ /d/b.txt ]"},
    };
    for (const auto &c : cases) {
        // The default output state is enough, as none of these refusals depends on where the
        // result goes. In the last case one side ends in "/" and the other does not, and they
        // still count as one directory.
        Assembly a = assembleComp(c.oldPane, c.newPane, {});
        ASSERT_TRUE(a.message.has_value()) << c.name;
        // A refusal must not leave a request behind that a caller could start.
        EXPECT_FALSE(a.request.has_value()) << c.name;
        EXPECT_EQ(a.message->text, c.message) << c.name;
        EXPECT_EQ(a.message->icon, MessageIcon::Exclamation) << c.name;
    }
}

TEST(JobAssemblyTest, ThreeMatchingSelectionsMakeOneJobOfThreePairs)
{
    OutputState output;
    output.OutputLocation = core::ResultLocation::ElseDir;
    output.ElseDir = "/out/";
    output.OptCsvList = true;
    // The Old selection is given as 2, 0, 1 and the New pane lists C.TXT first, so neither the
    // order of selecting nor equal row numbers can produce the right pairs by chance.
    Assembly a = assembleComp(pane("/o", {"a.txt", "b.txt", "c.txt"}, {2, 0, 1}, 1),
                              pane("/n", {"C.TXT", "a.txt", "b.txt"}, {0, 1, 2}), output);
    ASSERT_TRUE(a.request.has_value());
    const core::CompareJob &job = a.request->job;
    EXPECT_EQ(job.Kind, core::JobKind::Comp);
    EXPECT_EQ(job.SelectedCount, 3);
    EXPECT_EQ(job.OldPath, "/o/b.txt"); // the current row
    EXPECT_EQ(job.NewPath, "/n/C.TXT"); // no current row: the first selected
    EXPECT_EQ(job.OutputLocation, core::ResultLocation::ElseDir);
    EXPECT_EQ(job.ElseDir, "/out/");
    EXPECT_TRUE(job.OptCsvList);
    // Pairs follow the Old list and carry the New name that matched.
    ASSERT_EQ(a.request->pairs.size(), 3u);
    // Row order, not selection order: row 0 comes first although row 2 heads the selection.
    EXPECT_EQ(a.request->pairs[0].oldName, "a.txt");
    EXPECT_EQ(a.request->pairs[0].newName, "a.txt");
    EXPECT_EQ(a.request->pairs[2].oldName, "c.txt");
    EXPECT_EQ(a.request->pairs[2].newName, "C.TXT");
}

// With ｻﾌﾞﾌｫﾙﾀﾞ the job is the two directories' trees, selected or not,
// under the Old pane's file type; one directory on both sides is refused.
TEST(JobAssemblyTest, SubfolderJobTakesTheTreesOfBothDirectories)
{
    OutputState output;
    output.CompRecursive = true;
    // Neither pane has a selection, which a compare without subfolders refuses as an unset file.
    PaneState oldPane = pane("/o", {"a.txt"}, {});
    oldPane.fileTypePattern = "*.c;*.h";
    Assembly a = assembleComp(oldPane, pane("/n", {"b.txt"}, {}), output);
    ASSERT_TRUE(a.request.has_value());
    EXPECT_TRUE(a.request->job.CompRecursive);
    // The "/" is added here; the pane holds "/o".
    EXPECT_EQ(a.request->job.OldPath, "/o/");
    EXPECT_EQ(a.request->job.NewPath, "/n/");
    EXPECT_EQ(a.request->oldPaneFileTypePattern, "*.c;*.h");
    // No pairs are made at this point, since the files are not taken from the panes' lists.
    EXPECT_TRUE(a.request->pairs.empty());
    EXPECT_EQ(dialogMessage(a.request->job, {}),
              "複数コンペア （ ｻﾌﾞﾌｫﾙﾀﾞを含む ） を開始します\n/o/ と /n/");

    // The two spellings differ only in the final "/", and the message shows the Old one with its
    // "/".
    a = assembleComp(pane("/d/", {}, {}), pane("/d", {}, {}), output);
    ASSERT_TRUE(a.message.has_value());
    EXPECT_EQ(a.message->text, "旧ファイルと新ファイルが重複しています\n[ /d/ ]");
}

// a.txt and A.TXT are two files on Linux: the pair takes the one of the same
// spelling when both are selected, and the selected one when only one is.
TEST(JobAssemblyTest, PairsTakeTheMatchingNewNameNotTheOldOne)
{
    const std::vector<std::string> both = {"A.TXT", "a.txt", "b.txt"};
    // New has three names selected against two in Old. That is no mismatch, because A.TXT also
    // matches a.txt when case is ignored, and the exact spelling then wins for the pair.
    Assembly exact =
        assembleComp(pane("/o", {"a.txt", "b.txt"}, {0, 1}), pane("/n", both, {0, 1, 2}), {});
    ASSERT_TRUE(exact.request.has_value());
    EXPECT_EQ(exact.request->pairs[0].newName, "a.txt");

    // Only rows 0 and 2 are selected in New, so a.txt is listed but cannot be used and A.TXT takes
    // its place.
    Assembly other =
        assembleComp(pane("/o", {"a.txt", "b.txt"}, {0, 1}), pane("/n", both, {0, 2}), {});
    ASSERT_TRUE(other.request.has_value());
    EXPECT_EQ(other.request->pairs[0].newName, "A.TXT");

    // Two files of one directory differing in case are a pair, not a duplicate.
    Assembly single =
        assembleComp(pane("/d", {"A.TXT", "a.txt"}, {1}), pane("/d", {"A.TXT", "a.txt"}, {0}), {});
    ASSERT_TRUE(single.request.has_value());
    EXPECT_EQ(single.request->job.OldPath, "/d/a.txt");
    EXPECT_EQ(single.request->job.NewPath, "/d/A.TXT");
}

// Used where the outcome depends on the disk: links that lead to one directory, directories that
// exist or not, and the debug log.
class JobAssemblyFileTest : public test::TempDirTest
{
};

TEST_F(JobAssemblyFileTest, TwoSpellingsOfOneDirectoryAreADuplicate)
{
    std::filesystem::create_directories(path("real"));
    // As strings the two paths differ, so the duplicate can be found only by asking the file
    // system. The message uses the Old pane's spelling.
    std::filesystem::create_directory_symlink(path("real"), path("link"));
    Assembly a = assembleComp(pane(path("real"), {"a", "b"}, {0, 1}),
                              pane(path("link"), {"a", "b"}, {0, 1}), {});
    ASSERT_TRUE(a.message.has_value());
    EXPECT_EQ(a.message->text, "旧ファイルと新ファイルが重複しています\n[ " + path("real") + " ]");
}

TEST(JobAssemblyTest, DirectoryCompareChecksAndJob)
{
    const std::vector<std::string> ab = {"a", "b"};
    EXPECT_EQ(checkDirComp(pane("/o", ab, {0, 1}), pane("/n", ab, {}))->text,
              "旧ファイルが複数選択されています");
    EXPECT_EQ(checkDirComp(pane("/o", ab, {0}), pane("/n", ab, {0, 1}))->text,
              "新ファイルが複数選択されています");
    // One selected name or none is accepted on either side.
    EXPECT_FALSE(checkDirComp(pane("/o", ab, {1}), pane("/n", ab, {})).has_value());

    settings::CompareOptions options;
    // The extension is in capitals and still marks an information file, so the job gets the file
    // itself as OldPath. The New pane has no selection and stands for its directory.
    PaneState oldPane = pane("/o", {"snap.DDF"}, {0});
    oldPane.fileTypePattern = "*.c;*.h";
    Assembly a = assembleDirComp(oldPane, pane("/n", ab, {}), core::PathRange::None,
                                 "/r/DIR_COMP.lst", options);
    ASSERT_TRUE(a.request.has_value());
    EXPECT_EQ(a.request->job.Kind, core::JobKind::DirComp);
    EXPECT_EQ(a.request->job.DirCompRange, core::PathRange::None);
    EXPECT_EQ(a.request->job.OldPath, "/o/snap.DDF");
    EXPECT_EQ(a.request->job.NewPath, "/n/");
    EXPECT_EQ(a.request->job.OutputPath, "/r/DIR_COMP.lst");
    EXPECT_EQ(a.request->oldPaneFileTypePattern, "*.c;*.h");

    // A side that is a plain file, not an information file, is compared as
    // its directory, and the job says so before any message is built.
    a = assembleDirComp(pane("/o", {"plain.c"}, {0}), pane("/n", {"b.ddf"}, {0}),
                        core::PathRange::Full, "/r/DIR_COMP.lst", options);
    ASSERT_TRUE(a.request.has_value());
    // plain.c is replaced by its directory, while b.ddf on the other side stays a file.
    EXPECT_EQ(a.request->job.OldPath, "/o/");
    EXPECT_EQ(a.request->job.NewPath, "/n/b.ddf");
}

TEST(JobAssemblyTest, DirectoryCompareRefusesToWriteOverItsInformationFile)
{
    settings::CompareOptions options;
    // All cases write to /o/s.ddf. In the second the pane's directory ends in "/", and the joined
    // path still equals the output. In the third s.ddf is listed but not selected, so that side is
    // the directory /o/ and nothing collides.
    const struct
    {
        const char *name;
        PaneState oldPane;
        PaneState newPane;
        const char *message; // empty: accepted
    } cases[] = {
        {"over the Old information file", pane("/o", {"s.ddf"}, {0}), pane("/n", {}, {}),
         "OUTPUT:出力先がOLDファイルと同じため作成しません\n/o/s.ddf"},
        {"over the New information file", pane("/x", {}, {}), pane("/o/", {"s.ddf"}, {0}),
         "OUTPUT:出力先がNEWファイルと同じため作成しません\n/o/s.ddf"},
        {"a plain file selected stands for its directory", pane("/o", {"s.ddf"}, {}),
         pane("/n", {}, {}), ""},
    };
    for (const auto &c : cases) {
        Assembly a =
            assembleDirComp(c.oldPane, c.newPane, core::PathRange::Current, "/o/s.ddf", options);
        // The empty string marks the accepted case, so exactly one of request and message is
        // expected for each row.
        if (*c.message) {
            ASSERT_TRUE(a.message.has_value()) << c.name;
            EXPECT_EQ(a.message->text, c.message) << c.name;
        } else {
            EXPECT_TRUE(a.request.has_value()) << c.name;
        }
    }
}

TEST_F(JobAssemblyFileTest, DirEditChecksAndWalksTheShownDirectory)
{
    std::filesystem::create_directories(path("shown"));
    PaneState p = pane(path("shown"), {}, {});
    // The shown directory exists and the highlighted one does not, so passing proves that only the
    // shown one is asked about. The swap at the end of the test proves the reverse.
    p.highlightedDirectory = path("gone");
    EXPECT_TRUE(dirEditAllowed(p));
    Assembly a = assembleDirEdit(p, path("x.ddf"));
    ASSERT_TRUE(a.request.has_value());
    EXPECT_EQ(a.request->job.Kind, core::JobKind::DirEdit);
    EXPECT_EQ(a.request->job.OldPath, path("shown") + "/");
    // This kind of job walks one directory and has no New side.
    EXPECT_EQ(a.request->job.NewPath, "");

    p.directory = path("gone");
    p.highlightedDirectory = path("shown");
    EXPECT_FALSE(dirEditAllowed(p));
}

TEST(JobAssemblyTest, InformationFileNameMustMatchItsPattern)
{
    settings::CompareOptions options; // ComboDLst "*.ddf"
    std::optional<JobMessage> m = checkDirEditName("/w/snapshot.txt", options);
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->text, "ﾃﾞｨﾚｸﾄﾘｺﾝﾍﾟｱﾌｧｲﾙの拡張子が違います\n拡張子は *.ddf のみ有功です");
    // The name is matched against the pattern without regard to case.
    EXPECT_FALSE(checkDirEditName("/w/SNAPSHOT.DDF", options).has_value());
}

TEST(JobAssemblyTest, StepCountOfTheCurrentRow)
{
    settings::CompareOptions options;
    // Row 0 is selected but row 1 is current, and the current row, main.c, is the one counted. The
    // output goes beside it, with the dot of the name turned into an underscore.
    Assembly a = assembleStepCnt(pane("/src", {"a.c", "main.c"}, {0}, 1), options);
    ASSERT_TRUE(a.request.has_value());
    EXPECT_EQ(a.request->job.Kind, core::JobKind::StepCnt);
    EXPECT_EQ(a.request->job.OldPath, "/src/main.c");
    EXPECT_EQ(a.request->job.OutputPath, "/src/main_c_STP.TXT");

    // Without a current row there is neither a job nor a message, so a caller cannot take a
    // missing message for success.
    Assembly none = assembleStepCnt(pane("/src", {"a.c"}, {0}, -1), options);
    EXPECT_FALSE(none.request.has_value());
    EXPECT_FALSE(none.message.has_value());

    // A pattern without "*" can name the counted file itself.
    options.ComboStp = "main.c";
    Assembly over = assembleStepCnt(pane("/src", {"main.c"}, {}, 0), options);
    ASSERT_TRUE(over.message.has_value());
    EXPECT_EQ(over.message->text, "OUTPUT:出力先がOLDファイルと同じため作成しません\n/src/main.c");
}

TEST(JobAssemblyTest, StepCsvCountsTheShownDirectoryAndNeverWritesOverARow)
{
    PaneState empty = pane("/src", {}, {});
    EXPECT_EQ(checkStepCsv(empty)->text, "ファイルボックスに対象ファイルが有りません");

    PaneState p = pane("/src", {"a.c", "b.c"}, {});
    // Points elsewhere so that the "/src/" expected below can come only from the shown directory.
    p.highlightedDirectory = "/";
    EXPECT_FALSE(checkStepCsv(p).has_value());
    // The second argument goes into job.Pane. Nothing is selected, yet SelectedCount is 2: the job
    // counts every listed row.
    Assembly a = assembleStepCsv(p, 1, "/out/STEP.CSV");
    ASSERT_TRUE(a.request.has_value());
    EXPECT_EQ(a.request->job.Kind, core::JobKind::StepCSV);
    EXPECT_EQ(a.request->job.OldPath, "/src/");
    EXPECT_EQ(a.request->job.Pane, 1);
    EXPECT_EQ(a.request->job.SelectedCount, 2);
    EXPECT_EQ(a.request->rows, p.names);

    // b.c is the second row, so a check of the first row alone would let the output replace a
    // counted file.
    Assembly over = assembleStepCsv(p, 0, "/src/b.c");
    ASSERT_TRUE(over.message.has_value());
    EXPECT_EQ(over.message->text, "OUTPUT:出力先がOLDファイルと同じため作成しません\n/src/b.c");
}

TEST(JobAssemblyTest, StatusBarPreviewByOutputLocation)
{
    settings::CompareOptions options;
    options.ContOutDirPath = "/fixed";
    const PaneState oldOne = pane("/o", {"main.c"}, {0});
    const PaneState newTwo = pane("/n", {"a", "b"}, {0, 1});
    // The location picks both the directory and the naming. With the Old directory the single Old
    // file gives main_c_COMP.TXT; with the New directory two selected files leave only a
    // placeholder for the name.
    const struct
    {
        const char *name;
        core::ResultLocation location;
        bool sbn, csv, mrg;
        const char *text;
        const char *elseDir;
    } cases[] = {
        {"Old Dir with one Old file", core::ResultLocation::OldDir, false, false, false,
         " LIST=/o/main_c_COMP.TXT", "/o/"},
        {"New Dir with two New files", core::ResultLocation::NewDir, true, false, false,
         " LIST=/n/ <New File Name> _COMP.TXT / Sbn List", "/n/"},
        {"Else", core::ResultLocation::ElseDir, false, true, true,
         " LIST=/else/main_c_COMP.TXT / Csv List / Mrg Src", "/else/"},
        {"fixed directory", core::ResultLocation::ContOutDirPath, true, true, true,
         " LIST=/fixed/main_c_COMP.TXT / Sbn List / Csv List / Mrg Src", "/else/"},
    };
    for (const auto &c : cases) {
        // The braces fill the members by position: location, other directory, then the Sbn, Csv
        // and Mrg switches.
        OutputState output{c.location, "/else/", c.sbn, c.csv, c.mrg};
        Preview p = statusPreview(output, oldOne, newTwo, options);
        EXPECT_EQ(p.text, c.text) << c.name;
        // Choosing the Old or New directory replaces the other directory with it. The fixed
        // directory shows in the text only and leaves "/else/" as it was.
        EXPECT_EQ(p.elseDir, c.elseDir) << c.name;
    }
}

TEST(JobAssemblyTest, ResultRowsCarryTheRunningNumbersLastTwoDigits)
{
    // A single digit is padded with a space, 3 giving " 3", and longer numbers keep their last two
    // digits with zeros, 100 giving "00". The last number is 2 to the power 32 plus 5: cut to 32
    // bits it would show 5 instead of 01.
    const struct
    {
        std::uint64_t number;
        core::JobKind kind;
        const char *title;
    } cases[] = {
        {3, core::JobKind::DirComp, "( 3 DirComp ) /r/x.lst"},
        {12, core::JobKind::Comp, "(12 Compare ) /r/x.lst"},
        {100, core::JobKind::StepCnt, "(00 StepCnt ) /r/x.lst"},
        {70000, core::JobKind::StepCSV, "(00 StepCSV ) /r/x.lst"}, // past any 16-bit count
        {4294967301ull, core::JobKind::DirEdit, "(01 DirEdit ) /r/x.lst"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(resultTitleRow(c.number, c.kind, "/r/x.lst"), c.title) << c.number;
    // The information row is indented by four spaces.
    EXPECT_EQ(resultInfoRow("UnMatch=1"), "    UnMatch=1");
}

// Fills the members that captions and messages read. Cases pass an empty string or 0 for what
// their kind does not show.
core::CompareJob makeJob(core::JobKind kind, const char *oldPath, const char *newPath,
                         const char *output, int count, core::PathRange range)
{
    core::CompareJob job;
    job.Kind = kind;
    job.OldPath = oldPath;
    job.NewPath = newPath;
    job.OutputPath = output;
    job.SelectedCount = count;
    job.DirCompRange = range;
    return job;
}

TEST(JobAssemblyTest, DialogCaptionAndMessageByKind)
{
    settings::CompareOptions options;
    // For one pair the output path is left empty and the message still names a_c_COMP.TXT, worked
    // out from the Old name. The count of 40000 is printed without a thousands separator. A plain
    // file on one side of a directory compare appears as its directory, information files by their
    // bare names. The captions of the directory kinds end in a space after the bracket.
    const struct
    {
        const char *name;
        core::CompareJob job;
        const char *caption;
        const char *message;
    } cases[] = {
        {"one pair", makeJob(core::JobKind::Comp, "/o/a.c", "/n/a.c", "", 1, core::PathRange::Full),
         "Lumeridge  < Compare >", "a.c と a.c を判定し\na_c_COMP.TXT に出力します"},
        {"several pairs",
         makeJob(core::JobKind::Comp, "/o/a.c", "/n/a.c", "", 40000, core::PathRange::Full),
         "Lumeridge  < MultiSelect Compare >", "複数コンペア （ 40000 ファイル ） を開始します"},
        {"step count",
         makeJob(core::JobKind::StepCnt, "/s/m.c", "", "/s/m_c_STP.TXT", 0, core::PathRange::Full),
         "Lumeridge  < StepCount >", "ステップカウントを開始実行します\n( /s/m.c )"},
        {"step count CSV",
         makeJob(core::JobKind::StepCSV, "/s/", "", "/w/STEP.CSV", 7, core::PathRange::Full),
         "Lumeridge  < StepCount CSV Mode >",
         "ステップカウント(CSV)を行い STEP.CSV に出力します\n(/s/)\n7 File"},
        {"information file",
         makeJob(core::JobKind::DirEdit, "/s/", "", "/w/s.ddf", 0, core::PathRange::Full),
         "Lumeridge  < Directory Compare Edit > ", "/s/ の情報を\n/w/s.ddf に出力します"},
        {"directories, plain file on the Old side",
         makeJob(core::JobKind::DirComp, "/o/plain.c", "/n/", "/w/DIR_COMP.lst", 0,
                 core::PathRange::Full),
         "Lumeridge  < Directory Compare 比較範囲=フルパス > ",
         "/o/ と/n/ を比較し\nDIR_COMP.lst に出力します"},
        {"information files",
         makeJob(core::JobKind::DirComp, "/o/a.DDF", "/n/b.ddf", "/w/r.lst", 0,
                 core::PathRange::None),
         "Lumeridge  < Directory Compare 比較範囲=パスなし > ",
         "a.DDF ﾃﾞｨﾚｸﾄﾘ情報ﾌｧｲﾙと b.ddf ﾃﾞｨﾚｸﾄﾘ情報ﾌｧｲﾙを比較し\nr.lst に出力します"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(dialogCaption(c.job), c.caption) << c.name;
        EXPECT_EQ(dialogMessage(c.job, options), c.message) << c.name;
    }
    // The third range, which the table leaves out.
    EXPECT_EQ(
        dialogCaption(makeJob(core::JobKind::DirComp, "", "", "", 0, core::PathRange::Current)),
        "Lumeridge  < Directory Compare 比較範囲=カレントパス > ");
}

// The arguments are path, start, end and elapsed seconds, and the text puts the elapsed time
// between start and end. Here 0.75 + 86400 - 86399.5 = 1.25.
TEST(JobAssemblyTest, DebugTimingAcrossMidnightIsPositive)
{
    // Started 0.5 s before midnight, ended 1.25 s later.
    EXPECT_EQ(debugTimingMessage("/o/main.c", 86399.5, 0.75, 1.25),
              "main >> 86399.5 <- 1.25 -> 0.75 ///// 1");
    // Only the last extension is dropped, so a.b.c gives a.b. Start and end are rounded to two
    // decimals without padding, 45296.123 to 45296.12 and 46530.5 unchanged. The elapsed time also
    // gets a thousands separator, 1234.377 becoming 1,234.38, and ends the line as whole seconds.
    EXPECT_EQ(debugTimingMessage("/o/a.b.c", 45296.123, 46530.5, 1234.377),
              "a.b >> 45296.12 <- 1,234.38 -> 46530.5 ///// 1234");
}

TEST_F(JobAssemblyFileTest, DebugLogOnlyWithTheSwitch)
{
    const std::string log = path("home") + "/drvdebug.log";
    core::StartupFlags flags;
    WriteDebugLog(flags, "a >> 1");
    // With the switch off the file is not even created.
    EXPECT_FALSE(std::filesystem::exists(log));
    flags.DebugLog = true;
    WriteDebugLog(flags, "a >> 1");
    // The second call must add to the file, not replace it.
    WriteDebugLog(flags, "b >> 2");
    const std::string text = test::readFile(log);
    // The time comes from the clock, so only its shape is checked. regex_match has to cover the
    // whole text, so an extra line, a missing CR LF or a trace of the first call would fail.
    const std::regex line(R"(\d{4}/\d\d/\d\d \d\d:\d\d:\d\d >> a >> 1\r\n)"
                          R"(\d{4}/\d\d/\d\d \d\d:\d\d:\d\d >> b >> 2\r\n)");
    EXPECT_TRUE(std::regex_match(text, line)) << text;
}

} // namespace
} // namespace dorvan::jobs
