#include "CompDispatch.h"

#include "compare/SideFiles.h"
#include "core/Paths.h"
#include "dircompare/Wildcard.h"

#include <string_view>

namespace dorvan::jobs {

namespace {

constexpr const char *kExcludedType = "対象外ﾌｧｲﾙﾀｲﾌﾟ";

compare::PairResult runPair(CompJobEnv &env, compare::CsvList *csv)
{
    compare::PairEnv pair{env.options, env.job, env.flags, env.services, csv};
    return compare::ComparePair(pair).result;
}

void makeResultPaths(CompJobEnv &env)
{
    const std::string oldPath = env.job.OldPath;
    const std::string newPath = env.job.NewPath;
    compare::MakeResultPaths(env.job, env.options, oldPath, newPath);
}

// The CSV list lies beside the result file of the job's first pair.
bool openCsvList(CompJobEnv &env, compare::CsvList &csv)
{
    env.job.CsvPath =
        core::DirWithSep(core::DirPart(env.job.OutputPath)) + env.options.ComboCSVName;
    return csv.OpenCsvList(env.job.CsvPath, env.services);
}

void recordExcludedPair(CompJobEnv &env, compare::CsvList &csv, const std::string &name)
{
    const core::CompareJob &job = env.job;
    if (job.OptCsvList)
        csv.WriteCsvStatusRecord(job.OldPath, job.NewPath, kExcludedType,
                                 env.options.CsvStatus == 1);
    env.services.AddResultEntry(job.OutputPath, std::string(kExcludedType) + "  " + name);
}

std::string runningMessage(int selectedCount, int k, const std::string &name)
{
    return "複数コンペア （ " + std::to_string(selectedCount) + " ファイル ） を実行中\n( " +
           std::to_string(k) + " ) " + name;
}

CompRunSummary runSinglePair(CompJobEnv &env)
{
    CompRunSummary summary;
    makeResultPaths(env);
    if (!env.job.OptCsvList) {
        summary.results.push_back(runPair(env, nullptr));
    } else {
        compare::CsvList csv;
        if (!openCsvList(env, csv)) {
            summary.csvFailed = true;
            return summary;
        }
        summary.results.push_back(runPair(env, &csv));
        summary.csvFailed = !csv.CloseCsvList(env.job.SelectedCount, env.services);
    }
    summary.stopped = summary.results.back() == compare::PairResult::Stopped;
    return summary;
}

CompRunSummary runMultiFile(CompJobEnv &env, const std::vector<std::string> &names)
{
    core::CompareJob &job = env.job;
    const std::string oldDir = core::DirPart(job.OldPath);
    const std::string newDir = core::DirPart(job.NewPath);
    CompRunSummary summary;
    compare::CsvList csv;
    int k = 0;
    for (const std::string &name : names) {
        ++k;
        env.services.setJobMessage(runningMessage(job.SelectedCount, k, name));
        env.services.Yield();
        job.OldPath = oldDir + name;
        job.NewPath = newDir + name;
        makeResultPaths(env);
        if (k == 1 && job.OptCsvList && !openCsvList(env, csv)) {
            summary.csvFailed = true;
            return summary;
        }
        if (IsExcludedType(name, env.options.NoPattern)) {
            ++summary.excluded;
            recordExcludedPair(env, csv, name);
        } else {
            summary.results.push_back(runPair(env, job.OptCsvList ? &csv : nullptr));
        }
        if (env.services.StopRequested()) {
            // The CSV list keeps what it holds but gets no result entry.
            summary.stopped = true;
            return summary;
        }
    }
    if (job.OptCsvList && csv.isOpen())
        summary.csvFailed = !csv.CloseCsvList(job.SelectedCount, env.services);
    return summary;
}

} // namespace

bool IsExcludedType(const std::string &name, const std::string &noPattern)
{
    std::string_view rest = noPattern;
    if (rest.empty())
        return false;
    for (;;) {
        size_t semi = rest.find(';');
        if (dircompare::WildcardMatch(name, rest.substr(0, semi), true))
            return true;
        if (semi == std::string_view::npos)
            return false;
        rest.remove_prefix(semi + 1);
    }
}

CompRunSummary runCompJob(CompJobEnv &env, const std::vector<std::string> &names)
{
    if (env.job.SelectedCount == 1)
        return runSinglePair(env);
    return runMultiFile(env, names);
}

int exitStatusFor(const std::vector<compare::PairResult> &results)
{
    int status = 0;
    for (compare::PairResult r : results) {
        switch (r) {
        case compare::PairResult::NoChange:
        case compare::PairResult::Skipped:
            break;
        case compare::PairResult::Differences:
            status = status == 2 ? 2 : 1;
            break;
        case compare::PairResult::Failed:
        case compare::PairResult::Stopped:
            status = 2;
            break;
        }
    }
    return status;
}

int exitStatusFor(const CompRunSummary &summary)
{
    if (summary.csvFailed)
        return 2;
    return exitStatusFor(summary.results);
}

} // namespace dorvan::jobs
