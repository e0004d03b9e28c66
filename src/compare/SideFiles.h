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
#include <vector>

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
    // A list that keeps its records in memory for the list at path, which
    // another thread writes: a pair compared on a thread of its own sees the
    // list's path (none of its outputs may be that file), and the job hands
    // the kept records to the open list with appendKept, in its own order.
    void keepFor(const std::string &path);
    bool isOpen() const { return m_file.isOpen() || m_keeping; }
    // The record of a compared pair: counts when status is empty, otherwise
    // the status record (only when csvStatus is on).
    void WriteCsvRecord(const std::string &oldPath, const std::string &newPath,
                        const report::PairCounts &counts, const std::string &status,
                        bool csvStatus);
    void WriteCsvStatusRecord(const std::string &oldPath, const std::string &newPath,
                              const std::string &status, bool csvStatus);
    // The record of a file found on one side only, whatever csvStatus: the
    // absent side's name empty, text ("OLDのみ" or "NEWのみ") where a status
    // record has its status and "-" in the other counts, so that the record
    // has the nine fields of a record of counts:
    //   "7,/old/sub/a.h,-,,OLDのみ,-,-,-,-"
    void WriteCsvOneSideRecord(const std::string &oldPath, const std::string &newPath,
                               const std::string &text);
    // Writes the records that kept (a list made by keepFor) holds, numbered on.
    void appendKept(const CsvList &kept);
    // Closes the file and adds the result entry " Total File Count=" & pairs.
    // Returns false when a write of the list failed (the message was shown).
    bool CloseCsvList(int pairCount, core::RunServices &services);
    const std::string &path() const { return m_path; }
    int rowCounter() const { return m_row; }

private:
    // Writes one record: the counter No., then rest (from its first comma).
    void writeRecord(std::string rest);

    charset::OutFile m_file;
    std::string m_path;
    int m_row = 0; // the record counter No.
    bool m_keeping = false;
    std::vector<std::string> m_kept; // the kept records, each without its No.
};

} // namespace dorvan::compare
