#include "Commands.h"

namespace dorvan::app {

int runCompCommand(CommandContext &)
{
    return usageError("--comp is not available yet");
}

} // namespace dorvan::app
