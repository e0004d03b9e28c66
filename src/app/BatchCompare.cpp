#include "BatchCompare.h"

#include "charset/Sjis.h"
#include "charset/TextIO.h"
#include "core/Paths.h"
#include "core/Text.h"
#include "jobs/RunJob.h"
#include "settings/IniFile.h"
#include "settings/Locations.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dorvan::app {

namespace {

// Labels of dorvanc.log, 24 bytes each in Shift_JIS.
constexpr const char *kOldNothing = "  OLD NOTHING         : ";
constexpr const char *kNewNothing = "  NEW NOTHING(削除扱) : ";
constexpr const char *kOutCannotCreate = "  OUT CANNOT CREATE   : ";
constexpr const char *kOutIsInput = "  OUT IS AN INPUT     : ";

// Empty when the file can be read, else why not. A FIFO or device counts as
// missing: opening it could wait forever.
std::string readProblem(const std::string &path)
{
    std::string error;
    int fd = charset::openRegularFile(path, error);
    if (fd < 0)
        return error;
    ::close(fd);
    return {};
}

// A missing input goes to dorvanc.log and, so that a user at the terminal
// sees it too, to standard error: "dorvan: OLD NOTHING: /a.txt: reason".
void reportMissing(const char *label, const std::string &path, const std::string &error)
{
    appendBatchLog(label, path);
    const std::string_view text = label;
    const std::string name = core::trimSpaces(text.substr(0, text.find(" :")));
    std::fprintf(stderr, "dorvan: %s: %s: %s\n", name.c_str(), path.c_str(), error.c_str());
}

} // namespace

BatchSwitches ParseCommandLine(const std::vector<std::string> &tokens)
{
    using core::equalsIgnoreAsciiCase;
    BatchSwitches sw;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const std::string &t = tokens[i];
        bool hasValue = i + 1 < tokens.size();
        if (equalsIgnoreAsciiCase(t, "/old") || equalsIgnoreAsciiCase(t, "--old")) {
            if (hasValue)
                sw.OldPath = tokens[i + 1];
        } else if (equalsIgnoreAsciiCase(t, "/new") || equalsIgnoreAsciiCase(t, "--new")) {
            if (hasValue)
                sw.NewPath = tokens[i + 1];
        } else if (equalsIgnoreAsciiCase(t, "/out") || equalsIgnoreAsciiCase(t, "--out")) {
            if (hasValue)
                sw.OutPath = tokens[i + 1];
        } else if (equalsIgnoreAsciiCase(t, "/Dm")) {
            sw.MergeOriginPrefixes = true;
        } else if (equalsIgnoreAsciiCase(t, "/Dg")) {
            sw.DebugLog = true;
        }
    }
    return sw;
}

void appendBatchLog(const std::string &label, const std::string &path)
{
    charset::OutFile log;
    if (!log.openAppend(settings::programDirectory() + "/dorvanc.log"))
        return;
    std::string line = core::localTimeText(std::time(nullptr));
    charset::appendSjis(line, label);
    charset::appendSjis(line, path);
    log.writeLine(line);
    log.close();
}

// Checks both inputs and that the result file can be created. Every check
// runs; nothing is written to the result file, which is never created when
// it is one of the inputs. The report tried is left begun in out (its
// temporary file made) when the pair is to be compared.
static bool CheckBatchInputs(const core::CompareJob &job, core::RunServices &services,
                             charset::OutFile &out)
{
    bool skip = false;
    if (std::string error = readProblem(job.OldPath); !error.empty()) {
        reportMissing(kOldNothing, job.OldPath, error);
        skip = true;
    }
    if (std::string error = readProblem(job.NewPath); !error.empty()) {
        reportMissing(kNewNothing, job.NewPath, error);
        skip = true;
    }
    const char *input = core::sameFile(job.OutputPath, job.OldPath)   ? "OLD"
                        : core::sameFile(job.OutputPath, job.NewPath) ? "NEW"
                                                                      : nullptr;
    if (input) {
        // The same words as the compare driver's refusal of such an output.
        appendBatchLog(kOutIsInput, job.OutputPath);
        services.messageBox("List Open Error", core::outputIsInputMessage(input, job.OutputPath));
        return true;
    }
    // A named pipe is left to the compare: opening it here and closing it
    // again would end its reader, and the report would then wait forever.
    struct stat st;
    if (!skip && ::stat(job.OutputPath.c_str(), &st) == 0 && S_ISFIFO(st.st_mode))
        return false;
    // The result file is only begun here: a pair that will be compared
    // keeps its previous report until the new one is complete, and one that
    // fails its input checks leaves the previous report (or no file) as it
    // was, as every failed job leaves its output.
    if (!out.create(job.OutputPath)) {
        appendBatchLog(kOutCannotCreate, job.OutputPath);
        // The compare driver's words for a report it cannot create.
        services.messageBox("List Open Error", "OUTPUT:" + out.error() + "\r\n" + job.OutputPath);
        return true;
    }
    if (skip)
        out.discard();
    return skip;
}

core::JobOutcome RunBatchCompare(const BatchSwitches &sw, const settings::CompareOptions &options,
                                 core::RunServices &quiet)
{
    core::StartupFlags flags;
    flags.MergeOriginPrefixes = sw.MergeOriginPrefixes;
    flags.DebugLog = sw.DebugLog;
    flags.StartupComplete = true;

    core::CompareJob job;
    job.Kind = core::JobKind::Comp;
    job.OldPath = sw.OldPath;
    job.NewPath = sw.NewPath;
    job.SelectedCount = 1;
    job.StartMsg = false;
    bool givenFile = !core::isBlank(sw.OutPath);
    job.OutputPath =
        givenFile ? sw.OutPath
                  : core::DirWithSep(core::DirPart(sw.OldPath)) +
                        core::expandPattern(options.ComboLstLst, core::ResultBaseName(sw.OldPath));

    core::JobOutcome outcome;
    core::OutcomeServices services(quiet, outcome);
    services.clearStop();
    // The report begun by the checks is the pair's: its temporary file is
    // made once.
    charset::OutFile report;
    const bool skipped = CheckBatchInputs(job, services, report);
    services.yield();
    if (skipped) {
        outcome.counts.failed = 1;
        outcome.raise(core::JobEnd::Failed);
        return outcome;
    }
    compare::PairEnv env{options, job, flags, services, nullptr};
    env.report = &report;
    jobs::countPair(compare::ComparePair(env).result, outcome);
    report.discard(); // a pair that ended before its commit
    return outcome;
}

} // namespace dorvan::app
