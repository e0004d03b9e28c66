// The command-line verbs of the settings: the option listing, condition
// patterns, the directory history and the pane list texts.

#include "Commands.h"

#include "settings/OptionTable.h"

#include <cstdio>
#include <string>

namespace dorvan::app {

namespace {

void printLine(const std::string &line)
{
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
}

} // namespace

int runOptionsCommand(CommandContext &ctx)
{
    if (!ctx.args.empty())
        return usageError("--options takes no arguments");
    const settings::CompareOptions defaults;
    printLine("NAME\tVALUE\tDEFAULT\tRANGE\tTAB\tCAPTION");
    for (const settings::OptionSpec &spec : settings::optionTable()) {
        std::string line(spec.name);
        line += "\t" + spec.valueText(ctx.options) + "\t" + spec.valueText(defaults) + "\t" +
                settings::rangeText(spec) + "\t" + std::string(settings::tabCaption(spec.tab)) +
                "\t" + std::string(spec.caption);
        printLine(line);
    }
    return 0;
}

} // namespace dorvan::app
