// --detect FILE...
//
// Prints for every file the code that the character-code detection judges
// from its first bytes (SJIS, JIS, EUC, UNICODE, UTF16BE, UTF8 or UTF7), a TAB and the
// path. Only the head of each file is read: detection looks at no more.

#include "Commands.h"

#include "charset/FileBytes.h"
#include "charset/JudgeCode.h"
#include "core/StopSignal.h"

#include <cstdio>
#include <string>

namespace dorvan::app {

int runDetectCommand(CommandContext &ctx)
{
    std::vector<std::string> files;
    bool optionsEnded = false;
    for (const std::string &a : ctx.args) {
        if (!optionsEnded && a == "--")
            optionsEnded = true;
        else if (!optionsEnded && a.size() > 2 && a.rfind("--", 0) == 0)
            return usageError("unknown option for --detect: " + a);
        else
            files.push_back(a);
    }
    if (files.empty())
        return usageError("--detect needs at least one FILE");

    int status = 0;
    std::string head, error, line;
    for (const std::string &file : files) {
        // SIGINT or SIGTERM ends the list at the next file.
        if (ctx.services.StopRequested())
            break;
        if (!charset::readJudgedBytes(file, head, error)) {
            std::fflush(stdout);
            status = jobError(file + ": " + error);
            continue;
        }
        line.assign(charset::JudgeCode(head)).append("\t").append(file).append("\n");
        std::fwrite(line.data(), 1, line.size(), stdout);
    }
    std::fflush(stdout);
    if (const int sig = core::stopSignal())
        return 128 + sig;
    return status;
}

} // namespace dorvan::app
