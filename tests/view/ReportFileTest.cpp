/*
 * Checks what ReportFile derives from a file's bytes: line bounds, report kind, marker column,
 * differences and the class of each line, then the navigation and selection helpers that work on
 * an opened file. Except for the refusal test, each test writes its bytes and opens them through
 * openBytes, which reuses the fixture's single ReportFile. Lines and differences are indexed from
 * 0, while block numbers are those printed in the marks and start at 1.
 */
#include "TestEnv.h"
#include "ViewTestUtil.h"

#include "view/Navigate.h"
#include "view/ReportFile.h"

#include <gtest/gtest.h>

namespace dorvan {
namespace {

using namespace std::string_literals;
using view::LineClass;
using view::ReportFile;
using view::ReportKind;

class ReportFileTest : public test::TempDirTest
{
protected:
    // Writes the bytes to f.txt and opens it in m_file. The reference returned is to that member,
    // so a second call in the same test changes what an earlier reference sees. EXPECT is used
    // because the fatal ASSERT macros cannot return from a function that has a value.
    ReportFile &openBytes(const std::string &bytes,
                          ReportFile::Code code = ReportFile::Code::ShiftJis)
    {
        test::writeFile(path("f.txt"), bytes);
        EXPECT_TRUE(m_file.open(path("f.txt"), code)) << m_file.error();
        return m_file;
    }
    ReportFile m_file;
};

TEST_F(ReportFileTest, LinesEndAtLfOrCrLfAndALastLineWithoutLfCounts)
{
    // An LF ends a line and takes a CR directly before it along, so "\r\n\n\r\n" is three empty
    // lines. An empty file has no lines at all, not one empty line.
    const struct
    {
        const char *name;
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"empty", "", {}},
        {"crlf", "a\r\nbb\r\n", {"a", "bb"}},
        {"lf", "a\nbb\n", {"a", "bb"}},
        {"no final lf", "a\r\nlast", {"a", "last"}},
        {"empty lines", "\r\n\n\r\n", {"", "", ""}},
        {"lone cr stays in its line", "a\rb\n", {"a\rb"}},
    };
    for (const auto &c : cases) {
        ReportFile &f = openBytes(c.bytes);
        ASSERT_EQ(f.lineCount(), c.lines.size()) << c.name;
        // read() fills lines() for a range and line() fetches a single one; both ways must give
        // the same text. For the empty file this reads a range of zero lines, which must succeed
        // too.
        ASSERT_TRUE(f.read(0, f.lineCount())) << c.name;
        for (size_t i = 0; i < c.lines.size(); ++i) {
            EXPECT_EQ(f.lines()[i], c.lines[i]) << c.name << " line " << i;
            EXPECT_EQ(f.line(i), c.lines[i]) << c.name << " line " << i;
        }
    }
}

TEST_F(ReportFileTest, ALineAcrossTheIndexBlockEdgeIsOneLine)
{
    // The index reads 4 MiB at a time; this line starts before the edge and
    // ends after it, the next ones begin right after it.
    std::string bytes(4u * 1024 * 1024 - 5, 'x');
    // This brings the offset to 3 bytes below 4 MiB, so the next line has "012" before the edge
    // and the rest after it.
    bytes += "\r\n";
    bytes += "0123456789 straddles\r\n";
    bytes += "after\r\n";
    ReportFile &f = openBytes(bytes);
    ASSERT_EQ(f.lineCount(), 3u);
    EXPECT_EQ(f.line(1), "0123456789 straddles");
    EXPECT_EQ(f.line(2), "after");
    // The width is in bytes and leaves out the CR LF.
    EXPECT_EQ(f.widestLine(), 4u * 1024 * 1024 - 5);
}

TEST_F(ReportFileTest, SideBySideReportKnowsItsBlocksAndMarkerColumn)
{
    ReportFile &f = openBytes(test::sideBySideReport());
    EXPECT_EQ(f.kind(), ReportKind::TextReport);
    EXPECT_EQ(f.markerColumn(), 10);
    ASSERT_EQ(f.differences().size(), 2u);
    EXPECT_EQ(f.differences()[0].line, 4u);
    EXPECT_EQ(f.differences()[0].endLine, 9u);
    EXPECT_EQ(f.differences()[1].line, 10u);
    EXPECT_EQ(f.differences()[1].number, 2u);
    const LineClass expected[] = {
        LineClass::Plain, LineClass::Ruler,   LineClass::Omission, LineClass::Plain,
        LineClass::Ruler, LineClass::Changed, LineClass::Changed,  LineClass::Added,
        LineClass::Ruler, LineClass::Plain,   LineClass::Ruler,    LineClass::Deleted,
        LineClass::Ruler, LineClass::Ruler,   LineClass::Plain,
    };
    ASSERT_EQ(f.lineCount(), std::size(expected));
    for (size_t n = 0; n < f.lineCount(); ++n)
        EXPECT_EQ(f.classOf(n), expected[n]) << "line " << n << ": " << f.line(n);
}

TEST_F(ReportFileTest, VerticalReportHasItsMarkersAtColumnZero)
{
    ReportFile &f = openBytes(test::verticalReport());
    EXPECT_EQ(f.kind(), ReportKind::TextReport);
    EXPECT_EQ(f.markerColumn(), 0);
    ASSERT_EQ(f.differences().size(), 1u);
    EXPECT_EQ(f.classOf(3), LineClass::Changed);
    EXPECT_EQ(f.classOf(4), LineClass::Changed);
    EXPECT_EQ(f.classOf(5), LineClass::Added);
    EXPECT_EQ(f.classOf(7), LineClass::Plain);
}

TEST_F(ReportFileTest, DifferenceFileAndDirectoryReportAreReadByTheirOwnMarks)
{
    ReportFile &diff = openBytes("<< \x8D\xB7\x95\xAA >>\r\n"
                                 "----+----1(S001)\r\n"
                                 "changed\r\n"
                                 "----+----1(E001)\r\n"
                                 "<< END >>\r\n"s);
    EXPECT_EQ(diff.kind(), ReportKind::DiffFile);
    ASSERT_EQ(diff.differences().size(), 1u);
    // The line has no marker; its place between the start and end marks makes it Changed.
    EXPECT_EQ(diff.classOf(2), LineClass::Changed);
    EXPECT_EQ(diff.classOf(4), LineClass::Plain);

    // This reopens the same m_file, so the checks on diff have to come before it.
    ReportFile &dir = openBytes("-STATUS--+-----+----\r\n"
                                "\x92\xC7\x89\xC1\x81\x40 -> a.txt\r\n"
                                "\x8D\x58\x90\x56 \x91\x4F-> b.txt\r\n"
                                "  Up \x8C\xE3-> b.txt\r\n"
                                "\x8D\xED\x8F\x9C\x81\x40 -> long/pa\r\n"
                                "\x81\x40\x81\x40\x81\x40 >> th.txt\r\n"
                                "-STATUS--+-----+----\r\n"
                                "OLD=    1\r\n"s);
    EXPECT_EQ(dir.kind(), ReportKind::DirReport);
    ASSERT_EQ(dir.differences().size(), 3u);
    EXPECT_EQ(dir.differences()[1].endLine, 4u);
    EXPECT_EQ(dir.differences()[2].endLine, 6u);
    const LineClass expected[] = {LineClass::Ruler,   LineClass::Added,   LineClass::Changed,
                                  LineClass::Changed, LineClass::Deleted, LineClass::Deleted,
                                  LineClass::Ruler,   LineClass::Plain};
    for (size_t n = 0; n < std::size(expected); ++n)
        EXPECT_EQ(dir.classOf(n), expected[n]) << "line " << n;
}

TEST_F(ReportFileTest, NextAndPreviousDifferenceAndTheBlockNumber)
{
    ReportFile &f = openBytes(test::sideBySideReport());
    const auto &d = f.differences();
    EXPECT_EQ(view::nextDifference(d, 0), 0);
    EXPECT_EQ(view::nextDifference(d, 4), 1);
    EXPECT_EQ(view::nextDifference(d, 10), -1);
    EXPECT_EQ(view::previousDifference(d, 14), 1);
    EXPECT_EQ(view::previousDifference(d, 10), 0);
    EXPECT_EQ(view::previousDifference(d, 4), -1);
    // 0 means the line is outside any block, which is why the printed numbers can be returned as
    // they are.
    EXPECT_EQ(view::blockNumberAt(f, 3), 0u);
    EXPECT_EQ(view::blockNumberAt(f, 6), 1u);
    EXPECT_EQ(view::blockNumberAt(f, 11), 2u);
}

TEST_F(ReportFileTest, AJudgedFileInAnotherCodeReadsAsUtf8AndLeavesNoCopy)
{
    // EUC-JP 日本語 on two lines: converted into a private copy that is
    // gone from the temporary directory once open.
    ::setenv("TMPDIR", dir().c_str(), 1);
    // TMPDIR points to the test's own directory during the open, so a copy left behind would be
    // found by the count below.
    ReportFile &f = openBytes("\xC6\xFC\xCB\xDC\xB8\xEC\n\xC6\xFC\xCB\xDC\xB8\xEC\xA4\xCE\n"s,
                              ReportFile::Code::Judge);
    ::unsetenv("TMPDIR");
    EXPECT_EQ(f.judgedCode(), "EUC");
    EXPECT_EQ(f.textCode(), view::TextCode::Utf8);
    ASSERT_EQ(f.lineCount(), 2u);
    // Read after the open, when the copy's name is already gone: the text must still be reachable.
    EXPECT_EQ(f.line(1), "日本語の");
    size_t entries = 0;
    // f.txt is in this directory too, so names are counted by prefix; rfind from position 0 is a
    // starts-with test.
    for (const auto &e : std::filesystem::directory_iterator(dir()))
        entries += e.path().filename().string().rfind("dorvan-view-", 0) == 0;
    EXPECT_EQ(entries, 0u);
}

TEST_F(ReportFileTest, ADeviceOrDirectoryIsRefusedUnread)
{
    ReportFile f;
    // /dev/zero has no end, so indexing it would never finish; the file type has to be checked
    // before any reading.
    EXPECT_FALSE(f.open("/dev/zero"));
    EXPECT_EQ(f.error(), "Not a regular file");
    EXPECT_FALSE(f.open(dir()));
    EXPECT_EQ(f.error(), "Is a directory");
    EXPECT_FALSE(f.open(path("missing")));
    EXPECT_EQ(f.error(), "No such file or directory");
}

TEST_F(ReportFileTest, SelectedTextIsUtf8AcrossLines)
{
    ReportFile &f = openBytes("ab\x93\xFA\x96\x7B\r\n\x8C\xEA cd\r\n"s);
    EXPECT_EQ(view::selectedText(f, {0, 2}, {1, 2}), "日本\n語");
    // The ends may come in either order, as when a selection is drawn upwards.
    EXPECT_EQ(view::selectedText(f, {1, 2}, {0, 2}), "日本\n語");
}

} // namespace
} // namespace dorvan
