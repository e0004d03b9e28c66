// The command-line verbs of the settings: the option listing, condition
// patterns, the directory history and the pane list texts.

#include "Commands.h"

#include "core/Text.h"
#include "jobs/History.h"
#include "jobs/ListText.h"
#include "jobs/Patterns.h"
#include "settings/OptionTable.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace dorvan::app {

namespace {

void printLine(const std::string &line)
{
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
}

// Adds no line end, unlike printLine; the length is passed, so a NUL byte does not cut the text
// short.
void printText(const std::string &text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
}

// Names as the text listings print them: one a line, whatever they hold
// (the window's clipboard takes them as they are).
std::vector<std::string> escaped(const std::vector<std::string> &names)
{
    std::vector<std::string> out;
    out.reserve(names.size());
    for (const std::string &name : names)
        out.push_back(core::escapeLineText(name));
    return out;
}

// The pattern number 1 to 3 of an argument as slot 0 to 2, or -1.
int patternSlot(const std::string &arg)
{
    // Exactly one character is accepted: "3" gives slot 2, while "", "0", "4" and "10" give -1.
    return arg.size() == 1 && arg[0] >= '1' && arg[0] <= '3' ? arg[0] - '1' : -1;
}

// Writes one line to standard error for each note and nothing for an empty list; the exit status
// is not touched.
void warnAll(const std::string &where, const std::vector<std::string> &notes)
{
    for (const std::string &note : notes)
        std::fprintf(stderr, "dorvan: warning: %s: %s\n", where.c_str(), note.c_str());
}

// Normalizes by the text alone: "/a/b/../c" becomes "/a/c" even where b is a symbolic link. When
// the absolute path cannot be formed, the argument comes back unchanged.
std::string absoluteDirectory(const std::string &arg)
{
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(arg, ec);
    return ec ? arg : p.lexically_normal().string();
}

} // namespace

// Takes each "--pattern N" pair out of tokens and applies the stored pattern to ctx.options, from
// left to right, so a later pattern goes over an earlier one. Returns -1 when the run may go on,
// else the exit status to end with; patterns applied before the failing one stay in ctx.options.
int takePatternSwitch(std::vector<std::string> &tokens, CommandContext &ctx)
{
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i] != "--pattern")
            continue;
        if (i + 1 >= tokens.size() || patternSlot(tokens[i + 1]) < 0)
            return usageError("--pattern needs a pattern number 1, 2 or 3");
        // Read before the erase below, which removes the token that holds the number.
        const int n = patternSlot(tokens[i + 1]);
        tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(i),
                     tokens.begin() + static_cast<std::ptrdiff_t>(i + 2));
        jobs::PatternSlot slot;
        warnAll(jobs::patternFilePath(n), jobs::LoadPattern(slot, n));
        // An empty name marks a slot without a pattern. The load notes are already printed by
        // then, so they come before this message.
        if (slot.Name.empty()) {
            ctx.services.messageBox("Dorvan", jobs::noPatternMessage(n));
            return 2;
        }
        jobs::ApplyPattern(slot, ctx.options);
        // The token after the pair has moved to index i, and the loop's ++i must land on it. With
        // {"x", "--pattern", "2", "y"}, i is 1 and "y" is now at 1. At i = 0 the unsigned value
        // wraps round and ++i brings it back to 0.
        --i;
    }
    return -1;
}

int runPatternSaveCommand(CommandContext &ctx)
{
    if (ctx.args.size() != 2 || patternSlot(ctx.args[0]) < 0)
        return usageError("--pattern-save needs a pattern number 1, 2 or 3 and a name");
    const int n = patternSlot(ctx.args[0]);
    jobs::PatternSlot slot;
    slot.Name = ctx.args[1];
    // The whole option set goes into the pattern as it stands in this run, not just the values
    // that differ from the defaults.
    slot.Values = ctx.options;
    std::string problem = jobs::SavePattern(slot, n);
    if (!problem.empty())
        return jobError("cannot write " + jobs::patternFilePath(n) + ": " + problem);
    return 0;
}

int runPatternDeleteCommand(CommandContext &ctx)
{
    if (ctx.args.size() != 1 || patternSlot(ctx.args[0]) < 0)
        return usageError("--pattern-delete needs a pattern number 1, 2 or 3");
    const int n = patternSlot(ctx.args[0]);
    jobs::PatternSlot slot;
    std::string problem = jobs::deletePattern(slot, n);
    if (!problem.empty())
        return jobError("cannot remove " + jobs::patternFilePath(n) + ": " + problem);
    return 0;
}

int runPatternsCommand(CommandContext &ctx)
{
    if (!ctx.args.empty())
        return usageError("--patterns takes no arguments");
    for (int n = 0; n < 3; ++n) {
        jobs::PatternSlot slot;
        // The load notes are dropped here; a slot without a pattern still gets its line, with
        // nothing after the TAB.
        jobs::LoadPattern(slot, n);
        printLine(std::to_string(n + 1) + "\t" + slot.Name);
    }
    return 0;
}

int runHistoryAddCommand(CommandContext &ctx)
{
    if (ctx.args.empty())
        return usageError("--history-add needs one directory at least");
    // A bad argument does not end the loop: the remaining directories are still added, and status
    // keeps the result of the last failure.
    int status = 0;
    for (const std::string &arg : ctx.args) {
        const std::string dir = absoluteDirectory(arg);
        if (!std::filesystem::is_directory(dir)) {
            std::fprintf(stderr, "dorvan: not a directory: %s\n", arg.c_str());
            status = 2;
            continue;
        }
        if (const jobs::HistoryResult added = jobs::AddHistoryEntry(dir); !added)
            status = jobError("cannot write " + jobs::historyLogPath() + ": " + added.problem);
    }
    return status;
}

int runHistoryCommand(CommandContext &ctx)
{
    if (!ctx.args.empty())
        return usageError("--history takes no arguments");
    // The history is tidied before it is read. A failed write is held back until the rows are
    // printed, so the listing appears in either case and only the exit status tells of the
    // failure.
    const jobs::HistoryResult written = jobs::TidyHistory();
    for (const jobs::HistoryRow &row : jobs::ReadHistory())
        printLine(core::escapeLineText(row.Directory) + "\t" + row.Time);
    if (!written)
        return jobError("cannot write " + jobs::historyLogPath() + ": " + written.problem);
    return 0;
}

int runListTextCommand(CommandContext &ctx)
{
    if (ctx.args.size() != 1)
        return usageError("--list-text needs one directory");
    // No value means the directory could not be read; an empty directory gives an empty list and
    // is no error.
    std::optional<std::vector<std::string>> names = jobs::ListFileNames(ctx.args[0]);
    if (!names)
        return jobError("cannot read the directory " + ctx.args[0]);
    printText(jobs::listText(escaped(*names)));
    return 0;
}

int runCompareTextCommand(CommandContext &ctx)
{
    if (ctx.args.size() != 2)
        return usageError("--compare-text needs two directories");
    std::optional<std::vector<std::string>> oldNames = jobs::ListFileNames(ctx.args[0]);
    std::optional<std::vector<std::string>> newNames = jobs::ListFileNames(ctx.args[1]);
    // Checks OLD first, so when neither directory can be read, the message names OLD.
    for (size_t i = 0; i < 2; ++i)
        if (!(i == 0 ? oldNames : newNames))
            return jobError("cannot read the directory " + ctx.args[i]);
    // The raw names are compared and escaped only afterwards, so escaping has no influence on
    // which names match.
    jobs::NameCompare names = jobs::compareNames(*oldNames, *newNames);
    // The braces fill the members by position, so this order must stay that of NameCompare's
    // declaration.
    names = {escaped(names.added), escaped(names.deleted), escaped(names.matching)};
    printText(jobs::compareText(core::escapeLineText(ctx.args[0]),
                                core::escapeLineText(ctx.args[1]), names));
    return 0;
}

int runOptionsCommand(CommandContext &ctx)
{
    if (!ctx.args.empty())
        return usageError("--options takes no arguments");
    // A freshly built option set supplies the DEFAULT column, while VALUE comes from the options
    // of this run.
    const settings::CompareOptions defaults;
    printLine("NAME\tVALUE\tDEFAULT\tRANGE\tTAB\tCAPTION");
    for (const settings::OptionSpec &opt : settings::optionTable()) {
        std::string line(opt.name);
        // The fields must keep the order of the header line printed above.
        line += "\t" + opt.valueText(ctx.options) + "\t" + opt.valueText(defaults) + "\t" +
                settings::rangeText(opt) + "\t" + std::string(settings::tabCaption(opt.tab)) +
                "\t" + std::string(opt.caption);
        printLine(line);
    }
    return 0;
}

} // namespace dorvan::app
