#include "Commands.h"

namespace dorvan::app {

int runDirEditCommand(CommandContext &)
{
    return usageError("--diredit is not available yet");
}

int runDirCompCommand(CommandContext &)
{
    return usageError("--dircomp is not available yet");
}

} // namespace dorvan::app
