#include "CommandLine.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace dorvan::app {

std::string runningProgramDirectory()
{
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return {};
    std::string path(buffer, static_cast<size_t>(n));
    return path.substr(0, path.rfind('/') + 1);
}

int execWindowProgram(int argc, char **argv, const WindowArgs &)
{
    const std::string dir = runningProgramDirectory();
    const std::string program = dir + "dorvan-window";
    std::vector<char *> args;
    args.push_back(const_cast<char *>(program.c_str()));
    for (int i = 1; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    std::fflush(stdout);
    ::execv(program.c_str(), args.data());
    std::fprintf(stderr, "dorvan: cannot start the window (%s): %s\n", program.c_str(),
                 std::strerror(errno));
    return 2;
}

} // namespace dorvan::app
