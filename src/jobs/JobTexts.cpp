/*
 * Builds the texts that accompany a job: result list rows, the dialog's caption and message, and
 * the debug timing line. Most are pure functions of the job and the options, choosing their
 * wording by the job's Kind. They expect a job already filled by the assembly functions, because
 * fields such as SelectedCount mean different things for different kinds. Only WriteDebugLog
 * touches a file, and it does so only when the startup flag asks for it.
 */
#include "JobTexts.h"

#include "JobAssembly.h"

#include "charset/Sjis.h"
#include "charset/TextIO.h"
#include "compare/Driver.h"
#include "core/Paths.h"
#include "core/Text.h"
#include "report/FixedWidth.h"
#include "settings/Locations.h"

#include <cstdio>
#include <ctime>

namespace dorvan::jobs {

namespace {

// "#,##0.00": 1234.5 -> "1,234.50".
std::string grouped2(double value)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", value < 0 ? -value : value);
    std::string digits(buf);
    const size_t dot = digits.find('.');
    std::string whole = digits.substr(0, dot);
    // Works from the right, so an inserted comma never shifts the positions still to come:
    // "1234567" becomes "1234,567", then "1,234,567".
    for (size_t i = whole.size(); i > 3; i -= 3)
        whole.insert(i - 3, ",");
    // The sign was taken off before grouping and returns only here; counted as a digit, it would
    // turn -123 into "-,123.00".
    return (value < 0 ? "-" : "") + whole + digits.substr(dot);
}

// A single-precision number in its shortest default text: 45296.12, 0.5, 86399.
std::string singleText(double value)
{
    char buf[64];
    // The cast to float drops the precision a single cannot hold, and %.7g then rounds to seven
    // significant digits and leaves out trailing zeros: 45296.123 gives 45296.12.
    std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(static_cast<float>(value)));
    return buf;
}

} // namespace

// ---- Result list entries ----

std::string kindLabel(core::JobKind kind)
{
    switch (kind) {
    case core::JobKind::Comp:
        return " Compare ";
    case core::JobKind::StepCnt:
        return " StepCnt ";
    case core::JobKind::StepCSV:
        return " StepCSV ";
    case core::JobKind::DirEdit:
        return " DirEdit ";
    case core::JobKind::DirComp:
        return " DirComp ";
    }
    // Reached only by a value that is none of the listed kinds; the title row then has no label.
    return {};
}

std::string resultTitleRow(std::uint64_t number, core::JobKind kind, std::string_view path)
{
    std::string digits = std::to_string(number);
    // Keeps the last two digits so that the column stays two wide: 123 shows as "23" and 100 as
    // "00", so numbers repeat after a hundred rows.
    if (digits.size() > 2)
        digits.erase(0, digits.size() - 2);
    return "(" + report::alignRight(digits, 2) + kindLabel(kind) + ") " + std::string(path);
}

std::string resultInfoRow(std::string_view info)
{
    return "    " + std::string(info);
}

// ---- DorvanF1 ----

namespace {

const char *rangeText(core::PathRange range)
{
    switch (range) {
    case core::PathRange::Full:
        return "比較範囲=フルパス";
    case core::PathRange::Current:
        return "比較範囲=カレントパス";
    case core::PathRange::None:
        return "比較範囲=パスなし";
    }
    return "";
}

} // namespace

std::string dialogCaption(const core::CompareJob &job)
{
    switch (job.Kind) {
    case core::JobKind::Comp:
        // CompRecursive is tested as well because a tree job is assembled without setting
        // SelectedCount.
        return job.SelectedCount >= 2 || job.CompRecursive ? "Lumeridge  < MultiSelect Compare >"
                                                           : "Lumeridge  < Compare >";
    case core::JobKind::StepCnt:
        return "Lumeridge  < StepCount >";
    case core::JobKind::StepCSV:
        return "Lumeridge  < StepCount CSV Mode >";
    case core::JobKind::DirEdit:
        return "Lumeridge  < Directory Compare Edit > ";
    case core::JobKind::DirComp:
        break;
    }
    // DirComp leaves the switch to end here, since its caption also carries the compare range.
    return std::string("Lumeridge  < Directory Compare ") + rangeText(job.DirCompRange) + " > ";
}

namespace {

std::string dirCompMessage(const core::CompareJob &job, const settings::CompareOptions &options)
{
    // Each side is judged separately, so a directory can be announced against an information file.
    // An information file is shown by its name alone, a directory by its path.
    const std::string first = isInfoFileName(job.OldPath, options)
                                  ? core::FileNamePart(job.OldPath) + " ﾃﾞｨﾚｸﾄﾘ情報ﾌｧｲﾙと "
                                  : core::DirPart(job.OldPath) + " と";
    const std::string second = isInfoFileName(job.NewPath, options)
                                   ? core::FileNamePart(job.NewPath) + " ﾃﾞｨﾚｸﾄﾘ情報ﾌｧｲﾙを比較し"
                                   : core::DirPart(job.NewPath) + " を比較し";
    return first + second + "\n" + core::FileNamePart(job.OutputPath) + " に出力します";
}

std::string compMessage(const core::CompareJob &job, const settings::CompareOptions &options)
{
    // The tree case comes first: its SelectedCount says nothing about how many files will be
    // compared, so the message names the two directories instead.
    if (job.CompRecursive)
        return "複数コンペア （ ｻﾌﾞﾌｫﾙﾀﾞを含む ） を開始します\n" + job.OldPath + " と " +
               job.NewPath;
    if (job.SelectedCount >= 2)
        return "複数コンペア （ " + std::to_string(job.SelectedCount) + " ファイル ） を開始します";
    // assembleComp does not fill OutputPath, so the name is asked of the compare driver's own
    // MakeResultPaths with the same job and options.
    const std::string result =
        compare::MakeResultPaths(job, options, job.OldPath, job.NewPath).OutputPath;
    return core::FileNamePart(job.OldPath) + " と " + core::FileNamePart(job.NewPath) +
           " を判定し\n" + core::FileNamePart(result) + " に出力します";
}

} // namespace

std::string dialogMessage(const core::CompareJob &job, const settings::CompareOptions &options)
{
    switch (job.Kind) {
    case core::JobKind::Comp:
        return compMessage(job, options);
    case core::JobKind::StepCnt:
        return "ステップカウントを開始実行します\n( " + job.OldPath + " )";
    case core::JobKind::StepCSV:
        // For this kind SelectedCount is the number of rows listed in the pane, whatever was
        // selected.
        return "ステップカウント(CSV)を行い " + core::FileNamePart(job.OutputPath) +
               " に出力します\n(" + job.OldPath + ")\n" + std::to_string(job.SelectedCount) +
               " File";
    case core::JobKind::DirEdit:
        return job.OldPath + " の情報を\n" + job.OutputPath + " に出力します";
    case core::JobKind::DirComp:
        break;
    }
    return dirCompMessage(job, options);
}

std::string stopQuestion()
{
    return "処理を中断します  よろしいですか？";
}

std::string debugTimingMessage(const std::string &oldPath, double startSeconds, double endSeconds,
                               double elapsedSeconds)
{
    // The cast cuts the fraction off while the grouped figure keeps two decimals: 12.99 seconds
    // from 45296.12 gives "45296.12 <- 12.99 -> 45309.11 ///// 12".
    const long whole = static_cast<long>(elapsedSeconds);
    return core::BaseNamePart(oldPath) + " >> " + singleText(startSeconds) + " <- " +
           grouped2(elapsedSeconds) + " -> " + singleText(endSeconds) + " ///// " +
           std::to_string(whole);
}

void WriteDebugLog(const core::StartupFlags &flags, const std::string &message)
{
    if (!flags.DebugLog)
        return;
    charset::OutFile log;
    // A log that cannot be opened is passed over without a word, so a caller cannot tell that the
    // line was lost.
    if (!log.openAppend(settings::programDirectory() + "/drvdebug.log"))
        return;
    std::string line = core::localTimeText(std::time(nullptr)) + " >> ";
    // Only the message is converted to Shift_JIS; the time prefix is already in the line and stays
    // as it is.
    charset::appendSjis(line, message);
    log.writeLine(line);
    log.close();
}

} // namespace dorvan::jobs
