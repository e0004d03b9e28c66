#pragma once
// The outputs of a Comp job set against its inputs, checked before anything
// is created:
//  - a multi-file run leaves out every pair whose Old or New file is an
//    output of the run itself (a report, difference file or merged source
//    that another pair of the run writes, or a CSV list of an earlier run
//    at the job's CSV list path), so that a second run never compares the
//    first run's outputs (a pair whose own output is its input refuses
//    itself in the compare driver);
//  - the CSV list is never put over an input of the job: a job whose CSV
//    list path names one of its inputs (and not an earlier CSV list) is
//    refused.

#include "core/Job.h"
#include "settings/Options.h"

#include <string>
#include <vector>

namespace dorvan::jobs {

// The path of the job's CSV list: beside the result file of its first pair.
std::string csvListPath(const core::CompareJob &job, const settings::CompareOptions &options,
                        const std::string &firstOld, const std::string &firstNew);

// One pair of a run as its outputs see it: its record as compare::pairJob
// names it and which of its two files exist (a pair of two files writes its
// outputs; a file on one side only writes none).
struct RunPair
{
    core::CompareJob pair;
    bool hasOld = true;
    bool hasNew = true;
};

// One path set against many others, as core::samePath sets two: the same
// text once normalised, or the same file (the path is looked up once).
class SamePathAs
{
public:
    explicit SamePathAs(const std::string &path);
    bool operator()(const std::string &other) const;

private:
    std::string m_normal;
    bool m_exists = false;
    unsigned long long m_device = 0, m_inode = 0;
};

// For each pair, true when one of its files is an output of another pair of
// the run, or the CSV list of an earlier run at csvPath (empty: no list).
std::vector<bool> inputsThatAreOutputs(const std::vector<RunPair> &pairs,
                                       const std::string &csvPath);

// Takes out of names (and newNames, the matching New names, where given)
// the pairs whose Old or New file is an output of the run.
void leaveOutRunOutputs(const core::CompareJob &job, const settings::CompareOptions &options,
                        std::vector<std::string> &names, std::vector<std::string> &newNames);

// "OLD" or "NEW" when csvPath is the Old or New file of one of the pairs
// (the directories of job.OldPath and job.NewPath with names, or the
// single pair job.OldPath / job.NewPath when names is empty); else null.
const char *csvListIsAnInput(const core::CompareJob &job, const std::string &csvPath,
                             const std::vector<std::string> &names,
                             const std::vector<std::string> &newNames);

} // namespace dorvan::jobs
