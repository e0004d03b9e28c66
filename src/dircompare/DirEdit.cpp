#include "DirEdit.h"

#include "DateText.h"
#include "DirWalk.h"
#include "NameCodec.h"

#include "charset/TextIO.h"
#include "core/Text.h"

#include <unistd.h>

namespace dorvan::dircompare {

namespace {

class InfoWriter : public WalkVisitor
{
public:
    InfoWriter(charset::OutFile &file, core::RunServices &services)
        : m_file(file), m_services(services)
    {}

    bool enterDirectory(const std::string &) override
    {
        m_services.yield();
        if (m_services.StopRequested()) {
            m_stopped = true;
            return false;
        }
        return true;
    }

    void file(const std::string &relativeDir, const WalkFile &f) override
    {
        if (relativeDir != m_currentDir) {
            m_currentDir = relativeDir;
            m_dirField = encodeName(relativeDir);
        }
        m_line.assign(m_dirField);
        m_line.push_back(',');
        appendEncodedName(m_line, f.name);
        m_line.push_back(',');
        appendDateText(m_line, m_times.civil(f.mtime));
        m_line.push_back(',');
        m_line += std::to_string(f.size);
        m_file.writeLine(m_line);
        ++m_count;
    }

    void leaveDirectory(const std::string &) override
    {
        m_services.setStatusLine("FileCount:" + std::to_string(m_count));
    }

    std::int64_t count() const { return m_count; }
    bool stopped() const { return m_stopped; }

private:
    LocalTimes m_times;
    charset::OutFile &m_file;
    core::RunServices &m_services;
    std::string m_currentDir;
    std::string m_dirField;
    std::string m_line;
    std::int64_t m_count = 0;
    bool m_stopped = false;
};

std::string rootLine(const std::string &dir)
{
    std::string root = dir;
    if (!root.empty() && root.back() == '/')
        root.pop_back();
    return encodeName(root);
}

} // namespace

DirEditResult DirEdit(const core::CompareJob &job, core::RunServices &services)
{
    DirEditResult result;
    // A file of the tree would be replaced by its own listing; an earlier
    // information file of this tree (its first line is this root line) is
    // the one output the job may replace there.
    if (fileInsideTree(job.OutputPath, job.OldPath) &&
        firstLine(job.OutputPath) != rootLine(job.OldPath)) {
        services.messageBox("List Open Error", core::outputIsInputMessage("OLD", job.OutputPath));
        result.ok = false;
        return result;
    }
    charset::OutFile file;
    if (!file.create(job.OutputPath)) {
        services.messageBox("List Open Error", file.error() + "\r\n" + job.OutputPath);
        result.ok = false;
        return result;
    }
    file.writeLine(rootLine(job.OldPath));
    InfoWriter writer(file, services);
    // The file being written is not listed; an earlier one of its name is.
    WalkOptions walk;
    skipOpenFile(walk, file.descriptor());
    WalkError failed = walkTree(job.OldPath, writer, walk);
    result.fileCount = writer.count();
    result.stopped = writer.stopped();
    // A stopped walk would list only part of the tree: the previous file
    // stays as it was.
    if (result.stopped && !failed) {
        file.discard();
        return result;
    }
    if (failed)
        file.discard();
    bool written = !failed && file.commit();
    if (failed || !written) {
        std::string text = failed ? failed.path + ": " + charset::describeError(failed.error)
                                  : job.OutputPath + ": " + file.error();
        services.messageBox(failed ? "Directory Read Error" : "List Write Error", text);
        result.ok = false;
        return result;
    }
    services.AddResultEntry(job.OutputPath, "FileCount:" + std::to_string(result.fileCount));
    return result;
}

} // namespace dorvan::dircompare
