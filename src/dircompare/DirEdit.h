#pragma once
// The DirEdit job: writes the directory information file (InfoRecord.h) of
// a directory tree. The walk (DirWalk.h) honours a stop request at the start
// of each directory; the file then ends where the walk stopped and is still
// a valid, shorter information file. The status line shows "FileCount:" and
// the count after each directory; the result entry carries the final count.
//
// When the job cannot run (the file cannot be created or written, a
// directory or a file's status cannot be read) a message box says why, the
// file is removed and no result entry is added.

#include "core/Job.h"
#include "core/RunServices.h"

#include <cstdint>

namespace dorvan::dircompare {

struct DirEditResult
{
    bool ok = true;
    bool stopped = false;
    std::int64_t fileCount = 0;
};

// job.OldPath is the directory to walk, ending in "/"; job.OutputPath the file.
DirEditResult DirEdit(const core::CompareJob &job, core::RunServices &services);

} // namespace dorvan::dircompare
