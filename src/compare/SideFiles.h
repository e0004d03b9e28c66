#pragma once
// The side files of a text compare, fed from the report body's emissions:
//  - the difference file: only the New side's changed lines (a changed or
//    added line is written whole once, a deleted line as an empty line,
//    equal lines not at all); its head, block and end lines come from the
//    header, the body and the summary;
//  - the merged source: one line per emission, the preferred side of a
//    changed pair, both added and deleted lines, with the origin prefixes
//    "=n:" "/n:" ">n:" "<o:" ("=o:" "/o:" when the Old side wins) under "/Dm";
//  - the CSV list: one record of counts or status per pair of a job,
//    "No.,OldFileName,OldStep,NewFileName,NewStep,Rep,Add,Del,Total".
// Line texts are Shift_JIS display forms; paths are UTF-8 and are written
// in Shift_JIS.

#include "MatchSink.h"
#include "charset/TextIO.h"
#include "core/RunServices.h"
#include "report/Layout.h"

#include <string>
#include <string_view>

namespace dorvan::compare {

struct MergePrefixes
{
    std::string equal, changed, added, deleted;
};

MergePrefixes SetMergePrefixes(bool mergeOriginPrefixes, bool mergeOld);

// The difference file's and the merged source's lines of each decision, as
// one more sink of the matcher, after the report body (which writes the
// difference file's block lines).
class SideWriter : public MatchSink
{
public:
    // Either file may be null (not written for this pair).
    void begin(charset::OutFile *diff, charset::OutFile *merge, bool mergeOld,
               MergePrefixes prefixes);
    void EmitEqual(CurrentLine oldLine, CurrentLine newLine) override;
    void EmitChanged(CurrentLine oldLine, CurrentLine newLine) override;
    void EmitAdded(CurrentLine newLine) override;
    void EmitDeleted(CurrentLine oldLine) override;

private:
    void merged(const std::string &prefix, std::string_view line);

    charset::OutFile *m_diff = nullptr;
    charset::OutFile *m_merge = nullptr;
    bool m_mergeOld = false;
    MergePrefixes m_prefixes;
};

class CsvList
{
public:
    // Creates the file and writes the header line. On failure shows the
    // message box "CSV File Open Error" and returns false.
    bool OpenCsvList(const std::string &path, core::RunServices &services);
    bool isOpen() const { return m_file.isOpen(); }
    // The record of a compared pair: counts when status is empty, otherwise
    // the status record (only when csvStatus is on).
    void WriteCsvRecord(const std::string &oldPath, const std::string &newPath,
                        const report::PairCounts &counts, const std::string &status,
                        bool csvStatus);
    void WriteCsvStatusRecord(const std::string &oldPath, const std::string &newPath,
                              const std::string &status, bool csvStatus);
    // Closes the file and adds the result entry " Total File Count=" & pairs.
    // Returns false when a write of the list failed (the message was shown).
    bool CloseCsvList(int pairCount, core::RunServices &services);
    const std::string &path() const { return m_path; }
    int rowCounter() const { return m_row; }

private:
    charset::OutFile m_file;
    std::string m_path;
    int m_row = 0; // the record counter No.
};

} // namespace dorvan::compare
