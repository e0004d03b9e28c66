#include "CompDispatch.h"

#include "compare/SideFiles.h"
#include "dircompare/Wildcard.h"
#include "jobs/Paths.h"

#include <string_view>
#include <sys/stat.h>
#include <utility>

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

// True when both paths name one existing file.
bool sameFile(const std::string &a, const std::string &b)
{
    struct stat sa, sb;
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// The Old and New path of every pair of the job.
using PairPaths = std::vector<std::pair<std::string, std::string>>;

// The CSV list lies beside the result file of the job's first pair. It is
// never created over one of the job's inputs: that fails as a CSV list
// that cannot be created.
bool openCsvList(CompJobEnv &env, compare::CsvList &csv, const PairPaths &inputs)
{
    CompareJob &job = env.job;
    job.CsvPath = DirWithSep(DirPart(job.OutputPath)) + env.options.ComboCSVName;
    for (const auto &[oldPath, newPath] : inputs) {
        const char *which = sameFile(job.CsvPath, oldPath)   ? "OLD"
                            : sameFile(job.CsvPath, newPath) ? "NEW"
                                                             : nullptr;
        if (which) {
            env.services.MessageBox("CSV File Open Error",
                                    std::string("出力先が") + which +
                                        "ファイルと同じため作成しません\r\n" + job.CsvPath);
            return false;
        }
    }
    return csv.OpenCsvList(job.CsvPath, env.services);
}

void recordExcludedPair(CompJobEnv &env, compare::CsvList &csv, const std::string &name)
{
    const CompareJob &job = env.job;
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
        if (!openCsvList(env, csv, {{env.job.OldPath, env.job.NewPath}})) {
            summary.csvFailed = true;
            return summary;
        }
        summary.results.push_back(runPair(env, &csv));
        csv.CloseCsvList(env.job.SelectedCount, env.services);
    }
    summary.stopped = summary.results.back() == compare::PairResult::Stopped;
    return summary;
}

PairPaths pairPaths(const std::string &oldDir, const std::string &newDir,
                    const std::vector<std::string> &names)
{
    PairPaths paths;
    for (const std::string &name : names)
        paths.emplace_back(oldDir + name, newDir + name);
    return paths;
}

CompRunSummary runMultiFile(CompJobEnv &env, const std::vector<std::string> &names)
{
    CompareJob &job = env.job;
    const std::string oldDir = DirPart(job.OldPath);
    const std::string newDir = DirPart(job.NewPath);
    CompRunSummary summary;
    compare::CsvList csv;
    int k = 0;
    for (const std::string &name : names) {
        ++k;
        env.services.SetJobMessage(runningMessage(job.SelectedCount, k, name));
        env.services.Yield();
        job.OldPath = oldDir + name;
        job.NewPath = newDir + name;
        makeResultPaths(env);
        if (k == 1 && job.OptCsvList && !openCsvList(env, csv, pairPaths(oldDir, newDir, names))) {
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
        csv.CloseCsvList(job.SelectedCount, env.services);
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

CompRunSummary RunCompJob(CompJobEnv &env, const std::vector<std::string> &names)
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
