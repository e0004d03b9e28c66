/*
 * Finds the files of a Comp run that are both input and output. leaveOutRunOutputs builds the
 * record of each pair, lets inputsThatAreOutputs mark the pairs to drop and rebuilds the name
 * lists without them. csvListIsAnInput then tells whether the CSV list would land on an input. It
 * does not look at file contents, so earlier CSV lists have to be taken out of the names before it
 * is asked. Paths are matched as normalised text, and for the CSV list also by file identity.
 */
#include "RunOutputs.h"

#include "compare/Driver.h"
#include "core/Paths.h"

#include <filesystem>
#include <sys/stat.h>
#include <unordered_map>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dorvan::jobs {

namespace {

constexpr std::string_view kCsvHeader = "No.,OldFileName,OldStep,NewFileName,NewStep,";

// Whether a path is its own lexically normal form: not empty, and no "."
// or ".." component and no doubled "/" (a single trailing "/" is kept by
// the normal form too). Most paths of a run are, and need no rebuilding.
bool isLexicallyNormal(std::string_view path)
{
    if (path.empty())
        return false;
    for (size_t start = 0;;) {
        const size_t slash = path.find('/', start);
        // On the last component slash is npos; the length is then far too large, and substr cuts
        // it to the end of the path.
        const std::string_view part = path.substr(start, slash - start);
        // An empty part is allowed at the start and at the end, so "/a/b/" passes. In "a//b" the
        // second part is empty with start 2 and a slash after it, so the path is refused.
        if (part == "." || part == ".." || (part.empty() && start != 0 && slash != path.npos))
            return false;
        if (slash == path.npos)
            return true;
        start = slash + 1;
    }
}

std::string normal(const std::string &path)
{
    if (isLexicallyNormal(path))
        return path;
    return std::filesystem::path(path).lexically_normal().string();
}

// A CSV list that an earlier run wrote: a regular file whose first line is
// the header. The open never waits (a FIFO of that name is no list).
bool isCsvList(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    std::string start(kCsvHeader.size(), '\0');
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    // A file shorter than the header gives a short read and so is no list.
    const bool read =
        regular && ::pread(fd, start.data(), start.size(), 0) == static_cast<ssize_t>(start.size());
    ::close(fd);
    return read && start == kCsvHeader;
}

const std::string &newNameAt(const std::vector<std::string> &names,
                             const std::vector<std::string> &newNames, size_t i)
{
    // Past the end of newNames the New file has the Old file's name, so an empty newNames pairs
    // equal names.
    return i < newNames.size() ? newNames[i] : names[i];
}

} // namespace

std::string csvListPath(const core::CompareJob &job, const settings::CompareOptions &options,
                        const std::string &firstOld, const std::string &firstNew)
{
    // The directory comes from the first pair's OutputPath, so the list's place depends on which
    // pair is first.
    const core::CompareJob first = compare::pairJob(job, options, firstOld, firstNew);
    return core::DirWithSep(core::DirPart(first.OutputPath)) + options.ComboCSVName;
}

SamePathAs::SamePathAs(const std::string &path) : m_normal(normal(path))
{
    struct stat st;
    // An empty path or a failed stat leaves m_exists false, and then only equal text can match.
    if (!path.empty() && ::stat(path.c_str(), &st) == 0) {
        m_exists = true;
        m_device = st.st_dev;
        m_inode = st.st_ino;
    }
}

bool SamePathAs::operator()(const std::string &other) const
{
    // Text is compared first, which spares the stat call when it already matches.
    if (normal(other) == m_normal)
        return true;
    struct stat st;
    // Device and inode are compared together, since an inode number is unique only within its file
    // system. This also matches a link to the file under another name.
    return m_exists && !other.empty() && ::stat(other.c_str(), &st) == 0 && st.st_dev == m_device &&
           st.st_ino == m_inode;
}

std::vector<bool> inputsThatAreOutputs(const std::vector<RunPair> &pairs,
                                       const std::string &csvPath)
{
    // Each output and the pair that writes it. A pair's own output that is
    // its input is no output of another pair: the pair itself refuses it.
    std::unordered_map<std::string, size_t> outputs;
    for (size_t i = 0; i < pairs.size(); ++i) {
        const core::CompareJob &pair = pairs[i].pair;
        // A pair with one file missing writes nothing, so its paths must not enter the map.
        if (!pairs[i].hasOld || !pairs[i].hasNew)
            continue;
        for (const std::string *out : {&pair.OutputPath, &pair.DiffPath, &pair.MergePath})
            if (!out->empty())
                outputs.emplace(normal(*out), i);
    }
    const SamePathAs isCsvPath(csvPath);
    auto isOutput = [&](const std::string &path, size_t pair) {
        auto found = outputs.find(normal(path));
        // If pair 0 writes /r/x.txt and pair 1 reads it, the stored index 0 differs from 1 and
        // pair 1 is marked. The same path read by pair 0 is not marked by this test.
        if (found != outputs.end() && found->second != pair)
            return true;
        // The file is opened only after its path has matched. A file at the CSV path without the
        // list header is an ordinary input and stays in the run.
        return !csvPath.empty() && isCsvPath(path) && isCsvList(path);
    };
    std::vector<bool> taken(pairs.size(), false);
    for (size_t i = 0; i < pairs.size(); ++i)
        taken[i] = (pairs[i].hasOld && isOutput(pairs[i].pair.OldPath, i)) ||
                   (pairs[i].hasNew && isOutput(pairs[i].pair.NewPath, i));
    return taken;
}

void leaveOutRunOutputs(const core::CompareJob &job, const settings::CompareOptions &options,
                        std::vector<std::string> &names, std::vector<std::string> &newNames)
{
    if (names.empty())
        return;
    const std::string oldDir = core::DirPart(job.OldPath);
    const std::string newDir = core::DirPart(job.NewPath);
    std::vector<RunPair> pairs;
    // Only the record is given, so hasOld and hasNew keep their default true and each name counts
    // as a pair of two files.
    for (size_t i = 0; i < names.size(); ++i)
        pairs.push_back({compare::pairJob(job, options, oldDir + names[i],
                                          newDir + newNameAt(names, newNames, i))});
    // The path is worked out from the first name before anything is left out; names[0] exists
    // because of the return above.
    const std::string csvPath = job.OptCsvList ? csvListPath(job, options, oldDir + names[0],
                                                             newDir + newNameAt(names, newNames, 0))
                                               : std::string();
    const std::vector<bool> taken = inputsThatAreOutputs(pairs, csvPath);
    std::vector<std::string> keptOld, keptNew;
    for (size_t i = 0; i < names.size(); ++i) {
        if (taken[i])
            continue;
        keptOld.push_back(names[i]);
        // newNames may be shorter than names. With three names, two New names and the first pair
        // taken out, two names and one New name remain, and they still match by index.
        if (i < newNames.size())
            keptNew.push_back(newNames[i]);
    }
    names = std::move(keptOld);
    newNames = std::move(keptNew);
}

const char *csvListIsAnInput(const core::CompareJob &job, const std::string &csvPath,
                             const std::vector<std::string> &names,
                             const std::vector<std::string> &newNames)
{
    // Without names, OldPath and NewPath are the two files themselves; otherwise only their
    // directory parts are used.
    if (names.empty()) {
        if (core::samePath(csvPath, job.OldPath))
            return "OLD";
        return core::samePath(csvPath, job.NewPath) ? "NEW" : nullptr;
    }
    const std::string oldDir = core::DirPart(job.OldPath);
    const std::string newDir = core::DirPart(job.NewPath);
    for (size_t i = 0; i < names.size(); ++i) {
        // Old is tested before New, so a path that is both is answered with "OLD".
        if (core::samePath(csvPath, oldDir + names[i]))
            return "OLD";
        if (core::samePath(csvPath, newDir + newNameAt(names, newNames, i)))
            return "NEW";
    }
    return nullptr;
}

} // namespace dorvan::jobs
