#pragma once
// The report body: the lines between the header and the summary. Every
// matcher decision becomes one or more fixed-width lines (side by side:
// Old side, 6-byte marker, New side, 2P + 6 bytes; vertical: marker, New
// or Old line, unwrapped), with optional 4-digit line numbers. Changed
// lines are grouped into numbered blocks framed by block lines
// ("(S001)" ... "(E001)" between the rulers); at most OptLstout unchanged
// lines are kept before and after each block, and the equal lines skipped
// before a block are replaced by one omission line. The body writes the
// difference file's block lines; the side files' other lines come from
// their own sink (SideWriter) beside the body.
//
// Equal lines that may become leading context are held, not written. Only
// the last OptLstout of them can ever be written, so the store keeps only
// those (their display texts in reused buffers) and assembles a report
// line only when it is written; the held count keeps its full meaning
// (up to 200, dropping to 101 when the store would overflow).

#include "MatchSink.h"
#include "charset/TextIO.h"
#include "report/Layout.h"
#include "settings/Options.h"

#include <string>
#include <string_view>
#include <vector>

namespace dorvan::compare {

struct SplitText
{
    std::string_view head; // without the padding/space the caller appends
    size_t pad = 0;        // spaces that follow head to make w bytes
    std::string_view rest;
};

// Cuts a display text to one side's width w. With NTypeNextLine on, a text
// longer than w wraps: the head is w bytes, or w - 1 bytes and a space when
// byte w starts a double-byte character (which then starts the rest).
// Otherwise the text is padded or cut to exactly w bytes (a cut may split a
// double-byte character) and nothing is left.
SplitText SplitAtWidth(std::string_view s, size_t w, bool nextLine);

// The differences the body has counted: one per changed pair, added line
// and deleted line.
struct ChangeCounts
{
    std::int64_t Rep = 0;
    std::int64_t Add = 0;
    std::int64_t Del = 0;
};

class ReportBody : public MatchSink
{
public:
    // diff may be null (no difference file for the pair).
    ReportBody(const settings::CompareOptions &options, const report::PairLayout &layout,
               charset::OutFile &out, charset::OutFile *diff);

    void EmitEqual(CurrentLine oldLine, CurrentLine newLine) override;
    void EmitChanged(CurrentLine oldLine, CurrentLine newLine) override;
    void EmitAdded(CurrentLine newLine) override;
    void EmitDeleted(CurrentLine oldLine) override;
    void EmitEqualRun(const ReadyLines &oldLines, const ReadyLines &newLines, size_t count,
                      std::int64_t oldFirst, std::int64_t newFirst) override;

    report::BodyState state() const { return {m_BlockState, m_BlockNo, m_HeldCount}; }
    const ChangeCounts &counts() const { return m_counts; }

private:
    struct Held
    {
        std::int64_t oldNo = 0;
        std::int64_t newNo = 0;
        std::string oldText; // display texts, cut to w + 1 bytes side by side
        std::string newText;
    };

    // One side of a side-by-side line: its number and the text still to
    // write; none is a blank side (the pad).
    struct SideText
    {
        std::int64_t number;
        std::string_view rest;
    };

    void writeSideBySide(SideText *oldSide, SideText *newSide, report::Marker first,
                         report::Marker continued);
    void writeVertical(report::Marker marker, CurrentLine line);
    void WriteChangedLine();
    void WriteEqualLine(std::int64_t oldNo, std::string_view oldText, std::int64_t newNo,
                        std::string_view newText);
    void holdLine(std::int64_t oldNo, std::string_view oldText, std::int64_t newNo,
                  std::string_view newText);
    void countHeld();
    void writeHeldContext();
    void writeBlockLine(char kind);

    void assembleEqual(std::int64_t oldNo, std::string_view oldText, std::int64_t newNo,
                       std::string_view newText);
    void appendNumber(std::int64_t number);
    void appendSide(SplitText piece);
    void writeLine() { m_out.writeLine(m_line); }

    const report::PairLayout &m_layout;
    charset::OutFile &m_out;
    charset::OutFile *m_diff;
    ChangeCounts m_counts;
    size_t m_w;
    bool m_nextLine;
    bool m_allLines; // OptOutLineCnt
    int m_context;   // OptLstout

    char m_BlockState = ' ';
    int m_BlockNo = 0;
    std::int64_t m_TrailCount = 0;
    std::int64_t m_HeldCount = 0;

    // The most recent held lines: a ring of min(OptLstout, 200) entries.
    std::vector<Held> m_held;
    size_t m_heldNext = 0; // slot for the next held line
    std::string m_line;    // the report line being assembled
    std::string m_saved;   // a changed line waiting for its leading context
    std::string m_block;   // a block line being assembled
};

} // namespace dorvan::compare
