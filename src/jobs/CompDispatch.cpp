/*
 * Runs a text compare job for one pair or for a list of selected names, and tests names against
 * the exclusion patterns. runCompJob drops the names that clash with the run's own outputs,
 * refuses a CSV list that would overwrite an input, then hands over to the single-pair or the
 * multi-file run. Both build a record per pair, open the CSV list ahead of the first comparison
 * and gather results in a CompRunSummary. The list has to be closed to be completed, so a stopped
 * multi-file run returns without closing it.
 */
#include "CompDispatch.h"

#include "RunOutputs.h"
#include "compare/SideFiles.h"
#include "core/Paths.h"
#include "core/Text.h"
#include "dircompare/Wildcard.h"

#include <string_view>

namespace dorvan::jobs {

namespace {

constexpr const char *kExcludedType = "対象外ﾌｧｲﾙﾀｲﾌﾟ";

compare::PairResult runPair(CompJobEnv &env, const core::CompareJob &pair, compare::CsvList *csv)
{
    compare::PairEnv pairEnv{env.options, pair, env.flags, env.services, csv};
    return compare::ComparePair(pairEnv).result;
}

// The CSV list lies beside the result file of the job's first pair.
bool openCsvList(CompJobEnv &env, const core::CompareJob &firstPair, compare::CsvList &csv,
                 CompRunSummary &summary)
{
    // Set before the open is tried, so a summary with csvFailed set still names the path that
    // failed.
    summary.csvPath =
        core::DirWithSep(core::DirPart(firstPair.OutputPath)) + env.options.ComboCSVName;
    return csv.OpenCsvList(summary.csvPath, env.services);
}

CompRunSummary runSinglePair(CompJobEnv &env)
{
    CompRunSummary summary;
    const core::CompareJob pair =
        compare::pairJob(env.job, env.options, env.job.OldPath, env.job.NewPath);
    if (!env.job.OptCsvList) {
        summary.results.push_back(runPair(env, pair, nullptr));
    } else {
        compare::CsvList csv;
        if (!openCsvList(env, pair, csv, summary)) {
            summary.csvFailed = true;
            return summary;
        }
        summary.results.push_back(runPair(env, pair, &csv));
        summary.csvFailed = !csv.CloseCsvList(env.job.SelectedCount, env.services);
    }
    // results has exactly one element here, because the failed open returned earlier; back() needs
    // that.
    summary.stopped = summary.results.back() == compare::PairResult::Stopped;
    return summary;
}

CompRunSummary runMultiFile(CompJobEnv &env, const std::vector<std::string> &names,
                            const std::vector<std::string> &newNames)
{
    const core::CompareJob &job = env.job;
    const std::string oldDir = core::DirPart(job.OldPath);
    const std::string newDir = core::DirPart(job.NewPath);
    CompRunSummary summary;
    compare::CsvList csv;
    int k = 0;
    for (const std::string &name : names) {
        // newNames may be empty or shorter than names; a position beyond its end falls back to the
        // Old name. k is still the zero-based index here and becomes the one-based number of the
        // pair below.
        const std::string &newName =
            static_cast<size_t>(k) < newNames.size() ? newNames[static_cast<size_t>(k)] : name;
        ++k;
        env.services.setJobMessage(runningMessage(job.SelectedCount, k, name));
        env.services.yield();
        const core::CompareJob pair =
            compare::pairJob(job, env.options, oldDir + name, newDir + newName);
        // The list's path derives from the first pair's OutputPath, so it cannot be opened before
        // that record exists. This precedes the exclusion test, so an excluded first name finds
        // the list open too.
        if (k == 1 && job.OptCsvList && !openCsvList(env, pair, csv, summary)) {
            summary.csvFailed = true;
            return summary;
        }
        if (IsExcludedType(name, env.options.NoPattern)) {
            ++summary.excluded;
            recordExcludedPair(env, pair, csv, name);
        } else {
            summary.results.push_back(runPair(env, pair, job.OptCsvList ? &csv : nullptr));
        }
        // Asked after the pair, whose result or exclusion is therefore already in the summary. A
        // stop during the last pair also counts as stopped and skips the close below.
        if (env.services.StopRequested()) {
            // The CSV list is discarded (the previous one stays) and gets
            // no result entry.
            summary.stopped = true;
            return summary;
        }
    }
    // With no names the loop never opened the list, and there is nothing to close.
    if (job.OptCsvList && csv.isOpen())
        summary.csvFailed = !csv.CloseCsvList(job.SelectedCount, env.services);
    return summary;
}

} // namespace

void recordExcludedPair(CompJobEnv &env, const core::CompareJob &pair, compare::CsvList &csv,
                        const std::string &name)
{
    if (pair.OptCsvList)
        csv.WriteCsvStatusRecord(pair.OldPath, pair.NewPath, kExcludedType,
                                 env.options.CsvStatus == 1);
    env.services.AddResultEntry(pair.OutputPath, std::string(kExcludedType) + "  " + name);
}

// Count 3, k 2 and name "a.c" give a first line with 3 and a second line "( 2 ) a.c".
std::string runningMessage(int count, int k, const std::string &name)
{
    return "複数コンペア （ " + std::to_string(count) + " ファイル ） を実行中\n( " +
           std::to_string(k) + " ) " + name;
}

namespace {

// The answer of WildcardMatch(name, pattern, true) for the common pattern
// "*" followed by plain ASCII characters (e.g. "*.exe"), when the name's
// last bytes are ASCII too: then it ends in the suffix, in either case, or
// does not match. Anything else is left to WildcardMatch (-1).
int matchesStarSuffix(std::string_view name, std::string_view pattern)
{
    if (pattern.size() < 2 || pattern[0] != '*')
        return -1;
    const std::string_view suffix = pattern.substr(1);
    for (const char c : suffix)
        if (static_cast<unsigned char>(c) >= 0x80 || c == '*' || c == '?' || c == '#' || c == '[')
            return -1;
    // Each suffix character needs at least one byte of the name, so a shorter name cannot match,
    // whatever its encoding.
    if (name.size() < suffix.size())
        return 0;
    const std::string_view tail = name.substr(name.size() - suffix.size());
    auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
    // The last bytes may end in a character whose upper case is ASCII
    // (U+0131, U+017F) and which then stands for fewer bytes of the suffix.
    for (const char c : tail)
        if (static_cast<unsigned char>(c) >= 0x80)
            return -1;
    // For "*.exe" and "A.EXE" the tail ".EXE" equals ".exe" once both are lowered, giving 1;
    // "A.TXT" differs at the second byte, giving 0.
    for (size_t i = 0; i < tail.size(); ++i)
        if (lower(static_cast<unsigned char>(tail[i])) !=
            lower(static_cast<unsigned char>(suffix[i])))
            return 0;
    return 1;
}

} // namespace

bool IsExcludedType(const std::string &name, const std::string &noPattern)
{
    std::string_view rest = noPattern;
    if (rest.empty())
        return false;
    for (;;) {
        size_t semi = rest.find(';');
        const std::string_view pattern = rest.substr(0, semi);
        const int quick = matchesStarSuffix(name, pattern);
        // Only -1 reaches the full matcher; 0 is already a definite no and moves on to the next
        // pattern.
        if (quick == 1 || (quick < 0 && dircompare::WildcardMatch(name, pattern, true)))
            return true;
        if (semi == std::string_view::npos)
            return false;
        // "*.exe;*.obj" has its semicolon at 5, so 6 bytes go and "*.obj" remains. After a
        // trailing semicolon the rest is empty, and an empty pattern matches no name but an empty
        // one.
        rest.remove_prefix(semi + 1);
    }
}

CompRunSummary runCompJob(CompJobEnv &env, const std::vector<std::string> &names,
                          const std::vector<std::string> &newNames)
{
    // Decided from the count as given: a list cut down to one name below still takes the
    // multi-file path, since OldPath and NewPath need not name that pair.
    const bool single = env.job.SelectedCount == 1;
    std::vector<std::string> oldNames = single ? std::vector<std::string>() : names;
    std::vector<std::string> newOnes = single ? std::vector<std::string>() : newNames;
    leaveOutRunOutputs(env.job, env.options, oldNames, newOnes);
    if (env.job.OptCsvList) {
        const std::string csvPath =
            oldNames.empty()
                ? csvListPath(env.job, env.options, env.job.OldPath, env.job.NewPath)
                : csvListPath(env.job, env.options, core::DirPart(env.job.OldPath) + oldNames[0],
                              core::DirPart(env.job.NewPath) +
                                  (newOnes.empty() ? oldNames[0] : newOnes[0]));
        // Checked before either run opens the list, so a refusal leaves the input untouched and no
        // pair runs.
        if (const char *which = csvListIsAnInput(env.job, csvPath, oldNames, newOnes)) {
            env.services.messageBox("CSV File Open Error",
                                    core::outputIsInputMessage(which, csvPath));
            CompRunSummary refused;
            refused.csvPath = csvPath;
            refused.csvFailed = true;
            return refused;
        }
    }
    if (single)
        return runSinglePair(env);
    // The pairs left out are no files of the job: its counts leave them out.
    core::CompareJob kept = env.job;
    // May be 0 when every name was left out; the multi-file run then returns an empty summary.
    kept.SelectedCount = static_cast<int>(oldNames.size());
    CompJobEnv keptEnv{env.options, kept, env.flags, env.services};
    return runMultiFile(keptEnv, oldNames, newOnes);
}

} // namespace dorvan::jobs
