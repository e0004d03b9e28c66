#include "Commands.h"

namespace dorvan::app {

int runDetectCommand(CommandContext &)
{
    return usageError("--detect is not available yet");
}

} // namespace dorvan::app
