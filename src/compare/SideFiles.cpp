#include "SideFiles.h"

#include "charset/Sjis.h"
#include "report/FixedWidth.h"

namespace dorvan::compare {

MergePrefixes SetMergePrefixes(bool mergeOriginPrefixes, bool mergeOld)
{
    if (!mergeOriginPrefixes)
        return {};
    if (mergeOld)
        return {"=o:", "/o:", ">n:", "<o:"};
    return {"=n:", "/n:", ">n:", "<o:"};
}

void SideWriter::begin(charset::OutFile *diff, charset::OutFile *merge, bool mergeOld,
                       MergePrefixes prefixes)
{
    m_diff = diff;
    m_merge = merge;
    m_mergeOld = mergeOld;
    m_prefixes = std::move(prefixes);
}

void SideWriter::merged(const std::string &prefix, std::string_view line)
{
    m_merge->write(prefix);
    m_merge->writeLine(line);
}

void SideWriter::EmitEqual(CurrentLine oldLine, CurrentLine newLine)
{
    if (m_merge)
        merged(m_prefixes.equal, m_mergeOld ? oldLine.entry.display : newLine.entry.display);
}

void SideWriter::EmitChanged(CurrentLine oldLine, CurrentLine newLine)
{
    if (m_diff)
        m_diff->writeLine(newLine.entry.display);
    if (m_merge)
        merged(m_prefixes.changed, m_mergeOld ? oldLine.entry.display : newLine.entry.display);
}

void SideWriter::EmitAdded(CurrentLine newLine)
{
    if (m_diff)
        m_diff->writeLine(newLine.entry.display);
    if (m_merge)
        merged(m_prefixes.added, newLine.entry.display);
}

void SideWriter::EmitDeleted(CurrentLine oldLine)
{
    if (m_diff)
        m_diff->writeLine("");
    if (m_merge)
        merged(m_prefixes.deleted, oldLine.entry.display);
}

bool CsvList::OpenCsvList(const std::string &path, core::RunServices &services)
{
    m_path = path;
    m_row = 0;
    if (!m_file.create(path)) {
        services.messageBox("CSV File Open Error", m_file.error() + "\r\n" + path);
        return false;
    }
    m_file.writeLine("No.,OldFileName,OldStep,NewFileName,NewStep,Rep,Add,Del,Total");
    return true;
}

// Appends text in Shift_JIS as one CSV field: as it is, or, when it holds a
// comma, a quote or a line break, quoted as RFC 4180 quotes (each quote
// doubled), so that the row splits back into its fields. A Shift_JIS trail
// byte is never one of those four bytes.
static void appendCsvField(std::string &line, std::string_view text)
{
    const size_t start = line.size();
    charset::appendSjis(line, text);
    if (line.find_first_of(",\"\r\n", start) == std::string::npos)
        return;
    const std::string field = line.substr(start);
    line.resize(start);
    line += '"';
    for (char c : field) {
        if (c == '"')
            line += '"';
        line += c;
    }
    line += '"';
}

// The record counter keeps counting past 32767 rather than wrapping to a
// negative number.
static std::string csvNumber(int row)
{
    return std::to_string(row);
}

// ",OLD,-,NEW,STATUS": a status record after its No.
static std::string statusFields(const std::string &oldPath, const std::string &newPath,
                                const std::string &status)
{
    std::string line = ",";
    appendCsvField(line, oldPath);
    line += ",-,";
    appendCsvField(line, newPath);
    line += ',';
    appendCsvField(line, status);
    return line;
}

void CsvList::WriteCsvRecord(const std::string &oldPath, const std::string &newPath,
                             const report::PairCounts &c, const std::string &status, bool csvStatus)
{
    if (!status.empty()) {
        WriteCsvStatusRecord(oldPath, newPath, status, csvStatus);
        return;
    }
    if (!isOpen())
        return;
    std::string line = ",";
    appendCsvField(line, oldPath);
    line += ',' + std::to_string(c.OldLines) + ',';
    appendCsvField(line, newPath);
    line += ',' + std::to_string(c.NewLines) + ',' + std::to_string(c.Rep) + ',' +
            std::to_string(c.Add) + ',' + std::to_string(c.Del) + ',' + std::to_string(c.total());
    writeRecord(std::move(line));
}

void CsvList::WriteCsvStatusRecord(const std::string &oldPath, const std::string &newPath,
                                   const std::string &status, bool csvStatus)
{
    if (csvStatus && isOpen())
        writeRecord(statusFields(oldPath, newPath, status));
}

void CsvList::WriteCsvOneSideRecord(const std::string &oldPath, const std::string &newPath,
                                    const std::string &text)
{
    if (isOpen())
        writeRecord(statusFields(oldPath, newPath, text) + ",-,-,-,-");
}

void CsvList::keepFor(const std::string &path)
{
    m_path = path;
    m_keeping = true;
    m_kept.clear();
}

void CsvList::appendKept(const CsvList &kept)
{
    for (const std::string &rest : kept.m_kept)
        writeRecord(rest);
}

void CsvList::writeRecord(std::string rest)
{
    if (m_keeping) {
        m_kept.push_back(std::move(rest));
        return;
    }
    if (!m_file.isOpen())
        return;
    ++m_row;
    m_file.writeLine(csvNumber(m_row) + rest);
}

bool CsvList::CloseCsvList(int pairCount, core::RunServices &services)
{
    // A write that failed on the way (a full disk) leaves the list short:
    // say so rather than hand it on as complete.
    bool complete = !m_file.isOpen() || m_file.commit();
    if (!complete) {
        // No result entry: the list it would name was not written.
        services.messageBox("CSV File Write Error", m_file.error() + "\r\n" + m_path);
        return false;
    }
    services.AddResultEntry(m_path, " Total File Count=" +
                                        report::alignRight(std::to_string(pairCount), 5));
    return true;
}

} // namespace dorvan::compare
