#pragma once
// The directory compare report: a header naming the two sides, one item per
// added, deleted or updated file, and a summary of the counts. Every line is
// exactly w bytes of code page 932 text (w = PrintDCompLen) and CR LF.
//
//   <w-27 spaces>作成  2024/05/06 07:08:09
//   旧ﾃﾞｨﾚｸﾄﾘ名 = /work/old/
//   新ﾃﾞｨﾚｸﾄﾘ名 = /work/new/
//        ﾌｧｲﾙ名 =(/work/new.ddf)          only for an information file side
//   -STATUS--+-----...-----+----------------------------------------
//   追加　 -> /work/new/b.txt          ...  Date(2024/05/06 07:08:09) Size(12)
//   更新 前-> /work/old/a.txt          ...  Date(...) Size(...)
//     Up 後-> /work/new/a.txt          ...  Date(...) Size(...)
//   -STATUS--+-----...
//   OLD=    2  NEW=    2  一致=    0  不一致=    2  更新=    1  ...

#include "DateText.h"
#include "Expand.h"
#include "core/Job.h"

#include "charset/TextIO.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace dorvan::dircompare {

struct DirCompCounts
{
    std::int64_t Same = 0;
    std::int64_t Updated = 0;
    std::int64_t Added = 0;
    std::int64_t Deleted = 0;
    std::int64_t OldCount = 0; // entries of the sorted Old list
    std::int64_t NewCount = 0;

    std::int64_t unmatched() const { return Added + Updated + Deleted; }
};

// A number right-aligned in 5 characters; a longer one is written whole, so
// the field widens (and the summary line wraps where the report has no room).
std::string R5(std::int64_t n);

// "UnMatch=    3 OLD=   10 NEW=   11 Rep=    1 Add=    2 Del=    0"
std::string oneLineSummary(const DirCompCounts &counts);

// "比較範囲=フルパス", "比較範囲=カレントパス" or "比較範囲=パスなし" (UTF-8).
std::string rangeText(core::PathRange range);

class DirCompReport
{
public:
    // width: PrintDCompLen; one outside 70-300 is taken as 120.
    DirCompReport(charset::OutFile &file, int width);

    struct SideHeader
    {
        std::string rootDisplay; // code page 932
        bool infoFile = false;
        std::string path; // the information file's path (UTF-8)
    };
    void writeHeader(CivilTime created, const SideHeader &oldSide, const SideHeader &newSide);
    void reportAdded(const Side &newSide, const DirEntry &newEntry);
    void reportDeleted(const Side &oldSide, const DirEntry &oldEntry);
    void reportUpdated(const Side &oldSide, const DirEntry &oldEntry, const Side &newSide,
                       const DirEntry &newEntry);
    void writeSummary(const DirCompCounts &counts, core::PathRange range);

    // One item: the path in pieces of w-12 bytes, the last piece padded to
    // w-52 bytes and followed by the date and the size.
    void WriteEntryLines(std::string_view prefix, std::string_view path, std::string_view date,
                         std::string_view size);

private:
    void line(std::string_view sjis);
    // Writes m_line as line() does (and uses it up).
    void itemLine();
    // sidePath: the text shown before the entry's directory and name (a
    // live side's root).
    void entry(std::string_view prefix, const Side &side, const DirEntry &e,
               std::string_view sidePath);

    charset::OutFile &m_file;
    size_t m_width;
    std::string m_separator;
    std::string m_line;
    std::string m_oldRoot; // shown before an Old entry's directory: "" for an information file
    std::string m_newRoot;
    std::string m_path; // the side root, an entry's directory and name
    std::string m_date;
};

} // namespace dorvan::dircompare
