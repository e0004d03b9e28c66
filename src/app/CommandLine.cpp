#include "CommandLine.h"

namespace dorvan::app {

int runCommandLine(int, char **)
{
    return 0;
}

} // namespace dorvan::app
