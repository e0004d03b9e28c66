#include "Commands.h"

namespace dorvan::app {

int runStepCountCommand(CommandContext &)
{
    return usageError("--stepcount is not available yet");
}

int runStepCsvCommand(CommandContext &)
{
    return usageError("--stepcsv is not available yet");
}

} // namespace dorvan::app
