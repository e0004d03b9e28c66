/*
 * Turns the program's arguments into one run and its exit status. Nonblank arguments become a
 * token list that successive steps shorten in place, taking out the pattern switch, the --set
 * assignments and the flags shared by all modes. What is left picks, in this order, the report
 * viewer, a job from the mode table, the difftool, the batch compare or the window. Meanwhile the
 * options in the CommandContext are layered: settings file, then pattern, then --set, later ones
 * overriding. Helpers report a problem as a text, empty for none, which becomes a usage error with
 * status 2.
 */
#include "CommandLine.h"

#include "BatchCompare.h"
#include "Commands.h"
#include "charset/CharsetReader.h"
#include "charset/LineConverter.h"
#include "core/StopSignal.h"
#include "core/Text.h"
#include "settings/IniFile.h"
#include "settings/Locations.h"
#include "settings/OptionTable.h"
#include "settings/SettingsStore.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#ifndef DORVAN_VERSION
// Fallback for a build that does not define the version itself; --version prints whichever is in
// force.
#define DORVAN_VERSION "0.0.0"
#endif

namespace dorvan::app {

namespace {

using core::equalsIgnoreAsciiCase;

// Printed with fputs, not as a format, so a percent sign needs no doubling, while a backslash
// does. The ranges and defaults quoted here, such as 1-100000 and 1000 for OptBuff, are plain
// text: a change to the options or to the mode table has to be repeated here by hand.
constexpr const char *kHelp =
    "Usage: dorvan [OLDDIR NEWDIR] [/Dm] [/Dg]   (the window)\n"
    "       dorvan --window [OLD NEW]   (the window on two directories, or on the\n"
    "                                   directories of two files, those selected)\n"
    "       dorvan --difftool [--gui] LOCAL REMOTE   (git difftool)\n"
    "       dorvan /old OLDFILE /new NEWFILE [/out RESULT] [/Dm] [/Dg]\n"
    "       dorvan --old OLDFILE --new NEWFILE [--out RESULT]\n"
    "       dorvan --comp OLDDIR NEWDIR [NAME...] [--sbn] [--mrg] [--csv] [--outdir DIR]\n"
    "       dorvan --comp OLDDIR NEWDIR -r|--recursive [--sbn] [--mrg] [--csv] [--outdir DIR]\n"
    "       dorvan --detect FILE...\n"
    "       dorvan --diredit DIR --out FILE\n"
    "       dorvan --dircomp OLD NEW --out REPORT [--range full|current|none] [--content]\n"
    "       dorvan --stepcount FILE [--out REPORT]\n"
    "       dorvan --stepcsv DIR --out FILE\n"
    "       dorvan --options\n"
    "       dorvan --patterns | --pattern-save N NAME | --pattern-delete N\n"
    "       dorvan --history | --history-add DIR...\n"
    "       dorvan --list-text DIR | --compare-text OLDDIR NEWDIR\n"
    "       dorvan --cat FILE [--color[=WHEN]]\n"
    "       dorvan --view FILE\n"
    "\n"
    "Compares Japanese text files and directories and writes fixed-width\n"
    "Shift_JIS reports.\n"
    "\n"
    "The text compare of one pair writes its report beside the Old file, named\n"
    "by the option ComboLstLst (default *_COMP.TXT), or to RESULT. Inputs that\n"
    "cannot be opened are logged to dorvanc.log in the program directory\n"
    "($DORVAN_HOME, else $XDG_DATA_HOME/Dorvan, else ~/.local/share/Dorvan).\n"
    "A job that fails or is stopped leaves its previous outputs as they were:\n"
    "a pair with an input missing writes no report, keeping an earlier one.\n"
    "The matcher looks OptBuff lines ahead (1-100000, default 1000); a pair\n"
    "whose two files fall out of step over the whole lookahead is said once\n"
    "on standard error (\"a difference longer than OptBuff ...\"): compare it\n"
    "again with a longer one, e.g. --set OptBuff=30000. In a lookahead above\n"
    "4000 lines an agreement far ahead must hold for more lines the farther\n"
    "it is, so that repeated text is not taken for the end of a difference.\n"
    "\n"
    "--list-text, --compare-text and --history print one name a line: a name\n"
    "holding a line feed, a carriage return, a TAB or a backslash shows them\n"
    "as \\n, \\r, \\t and \\\\. In the CSV list (--csv) a file name holding a\n"
    "comma, a double quote or a line break is quoted as RFC 4180 does.\n"
    "\n"
    "--cat writes a Dorvan output (Shift_JIS, CR LF) as UTF-8 with LF line\n"
    "ends; --color=WHEN (auto, always, never; auto colours only a terminal and\n"
    "not when NO_COLOR is set) colours changed, added and deleted lines.\n"
    "--view shows the file in the window's report viewer.\n"
    "\n"
    "--comp -r (--recursive; without NAMEs also the option CompRecursive=1)\n"
    "compares two whole trees: every file below OLDDIR with the same relative\n"
    "path below NEWDIR, in path order, on every CPU; links to directories are\n"
    "not followed. Reports keep the relative paths (--outdir DIR/sub/... is\n"
    "made when missing). A file on one side only is listed as\n"
    "\"PATH<TAB>OLDのみ\" or \"NEWのみ\", is a CSV record with that text in\n"
    "place of the counts, and is a difference (exit 1 with --exit-status).\n"
    "\n"
    "--dircomp --content (option DCompContent=1) judges two files of equal size\n"
    "by their bytes, not by their times: the same bytes are unchanged whatever\n"
    "the times. A side that is a directory information file holds no contents;\n"
    "its pairs are judged by time and size, and a line on standard error says so.\n"
    "\n"
    "Options for every mode:\n"
    "  --set NAME=VALUE  override one option for this run only (repeatable),\n"
    "                    e.g. --set PrintCompLen=120 --set OptMatch=3\n"
    "  --exit-status     exit 1 when a text or directory compare finds\n"
    "                    differences (else such a job exits 0)\n"
    "  --pattern N       apply condition pattern N (1-3) to the options of\n"
    "                    this run, after the settings file, before --set\n"
    "  /Dm               mark the origin of every line of a merged source\n"
    "  --help            show this help and exit\n"
    "  --version         show the version and exit\n"
    "\n"
    "Exit status: 0 the job is done; 1 differences were found (only with\n"
    "--exit-status); 2 trouble: a usage error, an input that could not be read,\n"
    "an output that could not be written, a stopped job. The batch compare of\n"
    "/old and /new exits 0 unless --exit-status is given. A job stopped by\n"
    "SIGINT or SIGTERM exits 130 or 143.\n"
    "\n"
    "Options are read from $XDG_CONFIG_HOME/Tenmarsh/Dorvan.conf\n"
    "(~/.config/Tenmarsh/Dorvan.conf), section [Option]; a value outside its\n"
    "range reads as the default, with a warning. --options lists every option\n"
    "with its value in force, default, range and caption in the options dialog.\n"
    "\n"
    "Character codes: by default (CharsetCode FULLAUTO(遅め)) each input's code\n"
    "is judged; a UTF-8, EUC-JP, ISO-2022-JP or UTF-16 text is converted to\n"
    "Shift_JIS for the compare and a Shift_JIS text is read as it is.\n"
    "--set CharsetCode= (標準) reads every input unchanged as Shift_JIS;\n"
    "--set CharsetCode=NAME converts from NAME; a name iconv cannot convert\n"
    "from is refused (exit 2). A stored CharsetCode, an empty one included, is\n"
    "used as stored; a stored name iconv does not know reads as the default,\n"
    "with a warning.\n";

// One row of the mode table: a switch and the job it starts.
struct Mode
{
    // Compared exactly, case included, with the first token left after the shared switches are
    // taken out.
    const char *name;
    // Gets the context with its options final and its args free of the mode switch; the value it
    // returns is the program's exit status.
    int (*run)(CommandContext &);
    // A job that SIGINT and SIGTERM stop through its stop path (the other
    // modes end at once, as by default).
    bool stoppable = false;
};

// Matching is on the whole name, so the order of rows does not matter even where one name begins
// another, as --history and --history-add. A row without a third value is not stoppable.
constexpr Mode kModes[] = {
    {"--comp", runCompCommand, true},
    {"--detect", runDetectCommand, true},
    {"--diredit", runDirEditCommand, true},
    {"--dircomp", runDirCompCommand, true},
    {"--stepcount", runStepCountCommand, true},
    {"--stepcsv", runStepCsvCommand, true},
    {"--options", runOptionsCommand},
    {"--pattern-save", runPatternSaveCommand},
    {"--pattern-delete", runPatternDeleteCommand},
    {"--patterns", runPatternsCommand},
    {"--history-add", runHistoryAddCommand},
    {"--history", runHistoryCommand},
    {"--list-text", runListTextCommand},
    {"--compare-text", runCompareTextCommand},
    {"--cat", runCatCommand},
};

// Takes out "--set NAME=VALUE" (also "--set=NAME=VALUE") and applies each.
// Returns an empty text, or the first problem.
std::string takeSettings(std::vector<std::string> &tokens, settings::CompareOptions &options)
{
    std::vector<std::string> rest;
    for (size_t i = 0; i < tokens.size(); ++i) {
        std::string assignment;
        if (tokens[i] == "--set") {
            if (i + 1 >= tokens.size())
                return "--set needs NAME=VALUE";
            // The next token is taken whatever it looks like, and the increment keeps it out of
            // rest. "--set --gui" thus gives an assignment without an equals sign, which is
            // refused below.
            assignment = tokens[++i];
        } else if (tokens[i].rfind("--set=", 0) == 0) {
            // 6 is the length of "--set=", so "--set=OptMatch=3" leaves "OptMatch=3".
            assignment = tokens[i].substr(6);
        } else {
            rest.push_back(tokens[i]);
            continue;
        }
        // The first equals sign splits, so a value may hold more of them or be empty:
        // "CharsetCode=" splits at 11 into the name and an empty value. An assignment that begins
        // with the sign has no name and is refused.
        size_t eq = assignment.find('=');
        if (eq == std::string::npos || eq == 0)
            return "--set needs NAME=VALUE: " + assignment;
        std::string problem =
            settings::applyOptionText(options, assignment.substr(0, eq), assignment.substr(eq + 1));
        if (!problem.empty())
            return problem;
    }
    // Reached only when all assignments were applied. After an earlier return the tokens still
    // hold their --set switches while options may already carry some of the values, so the caller
    // has to end the run on a problem.
    tokens = std::move(rest);
    return {};
}

// Shared by the warning about a stored code and the refusal of one given for this run, so both use
// the same words. Each caller adds its own prefix.
std::string unknownCharsetCode(const std::string &code)
{
    return "CharsetCode=" + code +
           " names no character code: it takes 標準 (empty), FULLAUTO(遅め) or a name iconv "
           "converts from";
}

// Removes each occurrence of flag, wherever it stands, and tells whether there was one; the other
// tokens keep their order. Repeating a flag therefore does no harm. Callers ignore case for the
// slash switches and match the dashed ones exactly.
bool takeFlag(std::vector<std::string> &tokens, const char *flag, bool ignoreCase)
{
    bool found = false;
    std::vector<std::string> rest;
    for (const std::string &t : tokens) {
        if (ignoreCase ? equalsIgnoreAsciiCase(t, flag) : t == flag)
            found = true;
        else
            rest.push_back(t);
    }
    tokens = std::move(rest);
    return found;
}

// The error_code form throws nothing: a path that is missing or cannot be examined is simply not a
// directory. A link to a directory counts as one.
bool isDirectory(const std::string &path)
{
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

// As isDirectory, an unreadable or missing path gives false, so windowStart goes on to its
// directory checks and names that path there.
bool isRegularFile(const std::string &path)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// The path need not exist. Dots are resolved on the text alone, without looking at links:
// "/a/b/../c" becomes "/a/c" even when b is a link to elsewhere.
std::string absolutePath(const std::string &path)
{
    std::error_code ec;
    return std::filesystem::absolute(path, ec).lexically_normal().string();
}

// Why a run without a job cannot open the window on paths, or an empty
// text. Two directories open the panes on them; with --window (the desktop
// entry's form) two files also do, each pane on the directory of its file
// with the file selected.
std::string windowStart(const std::vector<std::string> &paths, bool window, WindowArgs &start)
{
    // No paths is no problem: start keeps its empty directories.
    if (paths.empty())
        return {};
    for (const std::string &p : paths) {
        // The batch switches are let through here so that the next loop can give them a more
        // fitting message than "unknown option". A lone "-" is treated as a path.
        if (p.size() > 1 && p[0] == '-' && !equalsIgnoreAsciiCase(p, "--old") &&
            !equalsIgnoreAsciiCase(p, "--new") && !equalsIgnoreAsciiCase(p, "--out"))
            return "unknown option: " + p;
    }
    // The caller comes here when the old or the new path is empty, so one of these switches among
    // the paths means half a batch compare, as in "/old a.txt".
    for (const std::string &p : paths) {
        for (const char *sw : {"/old", "/new", "--old", "--new"})
            if (equalsIgnoreAsciiCase(p, sw))
                return "a batch compare needs both /old and /new";
    }
    const bool twoFiles = paths.size() == 2 && isRegularFile(paths[0]) && isRegularFile(paths[1]);
    // Without --window two files are more likely meant for a compare, so the message shows the
    // switches for that instead of opening the panes.
    if (twoFiles && !window)
        return "two files are compared with --old FILE1 --new FILE2 (or --difftool FILE1 FILE2)";
    if (twoFiles) {
        start.OldFile = absolutePath(paths[0]);
        start.NewFile = absolutePath(paths[1]);
        // The directory keeps its closing slash: "/src/a.txt" has its last slash at 4, so the
        // first 5 characters give "/src/". A file in the root directory gives "/".
        start.OldDir = start.OldFile.substr(0, start.OldFile.rfind('/') + 1);
        start.NewDir = start.NewFile.substr(0, start.NewFile.rfind('/') + 1);
        return {};
    }
    // Checked before the count, so a mistyped path is named; one or three valid directories get
    // the general message below.
    for (const std::string &p : paths)
        if (!isDirectory(p))
            return "the window needs two directories (dorvan OLDDIR NEWDIR); not a directory: " + p;
    if (paths.size() != 2)
        return "the window needs two directories (dorvan OLDDIR NEWDIR)";
    start.OldDir = absolutePath(paths[0]);
    start.NewDir = absolutePath(paths[1]);
    return {};
}

} // namespace

// Returning the status lets a caller write "return usageError(...)" as its whole error path.
int usageError(const std::string &message)
{
    std::fprintf(stderr, "dorvan: %s\nTry 'dorvan --help' for more information.\n",
                 message.c_str());
    return 2;
}

// The status comes from core::exitStatus on a made-up failed outcome, so a job that could not
// start and one that failed later follow the same rule.
int jobError(const std::string &message)
{
    std::fprintf(stderr, "dorvan: %s\n", message.c_str());
    core::JobOutcome failed;
    failed.end = core::JobEnd::Failed;
    return core::exitStatus(failed, {});
}

// The order of the steps matters: each one relies on the earlier ones having removed their
// switches from tokens. argc and argv stay untouched and are what the window runner receives.
int runCommandLine(int argc, char **argv, WindowRunner runWindow)
{
    // Arguments are taken as given: a file name may begin or end with a
    // space. Only an argument that is empty or all spaces is no token.
    std::vector<std::string> tokens;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (!core::isBlank(arg))
            tokens.push_back(std::move(arg));
    }
    // Answered before the home directory and the settings are looked at, so both switches work
    // where these are unusable. Whichever of the two comes first in the tokens wins.
    for (const std::string &t : tokens) {
        if (t == "--help" || t == "-h") {
            std::fputs(kHelp, stdout);
            const std::string html = settings::installedShareFile("dorvan/Dorvan.html");
            if (!html.empty())
                std::printf("\nThe full help: %s (and man dorvan)\n", html.c_str());
            return 0;
        }
        if (t == "--version") {
            std::printf("dorvan %s\n", DORVAN_VERSION);
            return 0;
        }
    }

    // Without a home directory the program's files would land in the root
    // directory or nowhere: say so rather than write them there.
    if (!settings::haveHomeForFiles())
        return jobError("no home directory for the settings and the program's files: set HOME "
                        "(or DORVAN_HOME and XDG_CONFIG_HOME)");
    CommandContext ctx;
    // Problems in the settings file are warnings and the run goes on, unlike a bad --set, which
    // ends it.
    for (const std::string &note : settings::LoadOptions(ctx.options))
        std::fprintf(stderr, "dorvan: warning: %s: %s\n", settings::settingsFilePath().c_str(),
                     note.c_str());
    if (!charset::CharsetCodeKnown(ctx.options.CharsetCode)) {
        // A stored code that nothing converts from would fail every compare.
        std::fprintf(stderr, "dorvan: warning: %s: %s; the default %s is used\n",
                     settings::settingsFilePath().c_str(),
                     unknownCharsetCode(ctx.options.CharsetCode).c_str(),
                     std::string(charset::kFullAuto).c_str());
        ctx.options.CharsetCode = charset::kFullAuto;
    }
    // A negative status means go on; 0 or more ends the run with it. This precedes takeSettings so
    // that a --set overrides the pattern's value.
    if (int status = takePatternSwitch(tokens, ctx); status >= 0)
        return status;
    std::string problem = takeSettings(tokens, ctx.options);
    // Run after the last --set, so that it judges the final values and not a state halfway through
    // several assignments.
    if (problem.empty())
        problem = settings::crossFieldProblem(ctx.options);
    // The stored code was already replaced if unknown, so a failure here comes from a value
    // applied since, and is refused rather than replaced.
    if (problem.empty() && !charset::CharsetCodeKnown(ctx.options.CharsetCode))
        problem = unknownCharsetCode(ctx.options.CharsetCode);
    if (!problem.empty())
        return usageError(problem);
    // Taken out before the mode is looked up, so these flags may stand before it: "--exit-status
    // --comp A B" still has --comp as its first token.
    ctx.exitStatus = takeFlag(tokens, "--exit-status", false);
    const bool window = takeFlag(tokens, "--window", false);
    const bool difftool = takeFlag(tokens, "--difftool", false);
    const bool gui = takeFlag(tokens, "--gui", false);

    // Handled apart from the table because it needs the window runner, which a Mode's function
    // does not receive.
    if (!tokens.empty() && tokens.front() == "--view") {
        if (tokens.size() != 2)
            return usageError("--view takes one FILE");
        WindowArgs start;
        std::error_code ec;
        start.ViewFile = std::filesystem::absolute(tokens[1], ec).lexically_normal().string();
        return runWindow(argc, argv, start);
    }
    if (!tokens.empty()) {
        // A mode found here wins over --difftool, which is looked at only after the loop.
        for (const Mode &mode : kModes) {
            if (tokens.front() != mode.name)
                continue;
            // The switch goes first so that args holds just the job's own arguments. /Dm and /Dg
            // are taken out next, since the job's parser would otherwise see them as arguments.
            tokens.erase(tokens.begin());
            ctx.flags.StartupComplete = true;
            ctx.flags.MergeOriginPrefixes = takeFlag(tokens, "/Dm", true);
            ctx.flags.DebugLog = takeFlag(tokens, "/Dg", true);
            ctx.args = std::move(tokens);
            // Installed just before the job runs, so until then a signal ends the program in the
            // default way.
            if (mode.stoppable)
                core::installStopSignals();
            return mode.run(ctx);
        }
    }

    // The runner is passed along with the raw arguments, so that the difftool can open the window
    // itself.
    if (difftool) {
        ctx.flags.StartupComplete = true;
        ctx.flags.MergeOriginPrefixes = takeFlag(tokens, "/Dm", true);
        ctx.flags.DebugLog = takeFlag(tokens, "/Dg", true);
        ctx.args = std::move(tokens);
        return runDifftool(ctx, gui, argc, argv, runWindow);
    }
    // Reads the tokens without removing any, so the window branch below can still examine them
    // all. With both paths given, tokens it does not know are ignored. "/old /new b" gives the old
    // path "/new" and the new path "b", as a value is also read as a switch.
    BatchSwitches sw = ParseCommandLine(tokens);
    if (sw.OldPath.empty() || sw.NewPath.empty()) {
        // No job: the window, on the last paths or on two named paths.
        std::vector<std::string> paths;
        // The two flags are already in sw; left in the list they would be taken for directories.
        for (const std::string &t : tokens)
            if (!equalsIgnoreAsciiCase(t, "/Dm") && !equalsIgnoreAsciiCase(t, "/Dg"))
                paths.push_back(t);
        WindowArgs start;
        problem = windowStart(paths, window, start);
        if (!problem.empty())
            return usageError(problem);
        start.MergeOriginPrefixes = sw.MergeOriginPrefixes;
        start.DebugLog = sw.DebugLog;
        return runWindow(argc, argv, start);
    }
    // Reached only with both paths set. The batch compare is stoppable like the jobs of the table,
    // but has no row there because its switches may stand in any order.
    core::installStopSignals();
    const core::JobOutcome outcome = RunBatchCompare(sw, ctx.options, ctx.services);
    // The second value is true here and false in CommandContext::exitStatusOf, which sets the
    // batch compare apart from the other jobs when its status is worked out.
    return core::exitStatus(outcome, {ctx.exitStatus, true});
}

} // namespace dorvan::app
