// --cat FILE [--color[=WHEN]]
//
// Writes a Dorvan output (Shift_JIS, CR LF) to standard output as UTF-8
// with LF line ends, coloured by its line classes when WHEN says so (auto:
// only on a terminal, and not when NO_COLOR is set), as GNU diff's --color.

#include "Commands.h"

#include "view/Cat.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace dorvan::app {

int runCatCommand(CommandContext &ctx)
{
    view::ColorWhen when = view::ColorWhen::Auto;
    std::string file;
    const std::vector<std::string> &args = ctx.args;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &a = args[i];
        if (a == "--color" || a == "--colour") {
            when = view::ColorWhen::Auto;
        } else if (a.rfind("--color=", 0) == 0 || a.rfind("--colour=", 0) == 0) {
            if (!view::parseColorWhen(a.substr(a.find('=') + 1), when))
                return usageError("--color takes auto, always or never: " + a);
        } else if (a == "--" && i + 1 < args.size() && file.empty()) {
            file = args[++i];
        } else if (a.size() > 1 && a[0] == '-' && a != "-") {
            return usageError("unknown option for --cat: " + a);
        } else if (file.empty()) {
            file = a;
        } else {
            return usageError("--cat takes one FILE");
        }
    }
    if (file.empty())
        return usageError("--cat needs a FILE");
    const bool color = view::useColor(when, ::isatty(STDOUT_FILENO) != 0, std::getenv("NO_COLOR"));
    std::string error;
    if (!view::catFile(file, color, stdout, error))
        return jobError(file + ": " + error);
    return 0;
}

} // namespace dorvan::app
