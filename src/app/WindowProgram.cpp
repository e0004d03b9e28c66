/*
 * Replaces the running process with dorvan-window from the program's own directory, handing on the
 * command-line arguments unchanged, so control returns only when the exec fails, with status 2.
 */
#include "CommandLine.h"

#include "settings/Locations.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace dorvan::app {

int execWindowProgram(int argc, char **argv, const WindowArgs &)
{
    const std::string dir = settings::runningProgramDirectory();
    const std::string program = dir + "dorvan-window";
    std::vector<char *> args;
    args.push_back(const_cast<char *>(program.c_str()));
    for (int i = 1; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    // A successful execv discards unwritten stdio buffers, so pending output must go out first.
    std::fflush(stdout);
    ::execv(program.c_str(), args.data());
    std::fprintf(stderr, "dorvan: cannot start the window (%s): %s\n", program.c_str(),
                 std::strerror(errno));
    return 2;
}

} // namespace dorvan::app
