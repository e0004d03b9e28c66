#include "JobAssembly.h"

#include "charset/Sjis.h"
#include "charset/TextIO.h"
#include "charset/Utf8.h"
#include "compare/Driver.h"
#include "core/Paths.h"
#include "core/Text.h"
#include "dircompare/Wildcard.h"
#include "report/FixedWidth.h"
#include "settings/Locations.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace dorvan::jobs {

namespace {

constexpr char32_t kInvalidBase = 0x110000;

char32_t upper(char32_t c)
{
    return c < 0x110000 ? static_cast<char32_t>(u_toupper(static_cast<UChar32>(c))) : c;
}

std::vector<size_t> sortedSelection(const PaneState &pane)
{
    std::vector<size_t> rows;
    for (size_t r : pane.selectedRows)
        if (r < pane.names.size())
            rows.push_back(r);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

bool isSelected(const std::vector<size_t> &sorted, size_t row)
{
    return std::binary_search(sorted.begin(), sorted.end(), row);
}

JobMessage message(std::string text, MessageIcon icon = MessageIcon::Exclamation)
{
    JobMessage m;
    m.text = std::move(text);
    m.icon = icon;
    return m;
}

Assembly refuse(std::string text)
{
    Assembly a;
    a.message = message(std::move(text));
    return a;
}

Assembly accept(JobRequest request)
{
    Assembly a;
    a.request = std::move(request);
    return a;
}

// How a selected row of one pane is met in the other pane's list.
enum class Match { Selected, NotSelected, Missing };

// Looks for name in the other pane; a row of the same spelling is preferred,
// then a selected row that differs only in case. matched gets the row's name.
Match findInOther(const std::string &name, const PaneState &other,
                  const std::vector<size_t> &otherSelected, std::string &matched)
{
    Match best = Match::Missing;
    for (size_t r = 0; r < other.names.size(); ++r) {
        const std::string &candidate = other.names[r];
        if (!sameNameIgnoringCase(name, candidate))
            continue;
        const bool selected = isSelected(otherSelected, r);
        if (selected && candidate == name) {
            matched = candidate;
            return Match::Selected;
        }
        if (selected && best != Match::Selected) {
            matched = candidate;
            best = Match::Selected;
        } else if (best == Match::Missing) {
            best = Match::NotSelected;
        }
    }
    return best;
}

std::string pairingMessage(bool oldSide, const std::string &name, const char *what)
{
    const std::string oldText = oldSide ? name : what;
    const std::string newText = oldSide ? what : name;
    return "旧ファイルと新ファイルが一致していません\n（旧） [ " + oldText + " ]　　（新） [ " +
           newText + " ]";
}

// Checks every selected row of side against other; fills pairs for the Old side.
std::optional<std::string> checkPairing(const PaneState &side, const PaneState &other, bool oldSide,
                                        std::vector<NamePair> *pairs)
{
    const std::vector<size_t> sideSelected = sortedSelection(side);
    const std::vector<size_t> otherSelected = sortedSelection(other);
    for (size_t r : sideSelected) {
        const std::string &name = side.names[r];
        std::string matched;
        switch (findInOther(name, other, otherSelected, matched)) {
        case Match::Missing:
            return pairingMessage(oldSide, name, "Nothing");
        case Match::NotSelected:
            return pairingMessage(oldSide, name, "No Select");
        case Match::Selected:
            if (pairs)
                pairs->push_back({name, matched});
            break;
        }
    }
    return std::nullopt;
}

// Two path boxes naming one file or directory: the same text, or two
// spellings of one existing entry. Names that differ only in case are two
// files here.
bool samePathBox(const std::string &a, const std::string &b)
{
    return a == b || core::sameFile(a, b);
}

std::string paneFile(const PaneState &pane, const std::string &name)
{
    return core::DirWithSep(pane.directory) + name;
}

core::CompareJob jobWithOutput(const OutputState &output)
{
    core::CompareJob job;
    job.OutputLocation = output.OutputLocation;
    job.ElseDir = output.ElseDir;
    job.OptSbnList = output.OptSbnList;
    job.OptCsvList = output.OptCsvList;
    job.OptMrgSrc = output.OptMrgSrc;
    return job;
}

bool isInfoFile(const std::string &path, const settings::CompareOptions &options)
{
    const std::string name = core::FileNamePart(path);
    return !name.empty() && dircompare::WildcardMatch(name, options.ComboDLst, true);
}

// The refusal of an output that is one of the job's inputs, in the words the
// compare driver uses for its own outputs.
std::string outputIsInputText(const char *which, const std::string &path)
{
    return std::string("OUTPUT:出力先が") + which + "ファイルと同じため作成しません\n" + path;
}

bool sameTarget(const std::string &output, const std::string &input)
{
    return output == input || core::sameFile(output, input);
}

// "#,##0.00": 1234.5 -> "1,234.50".
std::string grouped2(double value)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", value < 0 ? -value : value);
    std::string digits(buf);
    const size_t dot = digits.find('.');
    std::string whole = digits.substr(0, dot);
    for (size_t i = whole.size(); i > 3; i -= 3)
        whole.insert(i - 3, ",");
    return (value < 0 ? "-" : "") + whole + digits.substr(dot);
}

// A single-precision number in its shortest default text: 45296.12, 0.5, 86399.
std::string singleText(double value)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(static_cast<float>(value)));
    return buf;
}

} // namespace

// ---- Common definitions ----

std::uint64_t selectedCount(const PaneState &pane)
{
    return sortedSelection(pane).size();
}

std::string selectedName(const PaneState &pane)
{
    const std::vector<size_t> rows = sortedSelection(pane);
    if (pane.currentRow >= 0 && isSelected(rows, static_cast<size_t>(pane.currentRow)))
        return pane.names[static_cast<size_t>(pane.currentRow)];
    return rows.empty() ? std::string() : pane.names[rows.front()];
}

std::string pathBoxText(const PaneState &pane)
{
    if (selectedCount(pane) == 1)
        return paneFile(pane, selectedName(pane));
    return pane.directory;
}

bool sameNameIgnoringCase(std::string_view a, std::string_view b)
{
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (upper(charset::decodeUtf8(a, i, kInvalidBase)) !=
            upper(charset::decodeUtf8(b, j, kInvalidBase)))
            return false;
    }
    return i == a.size() && j == b.size();
}

// ---- Commands ----

Assembly assembleComp(const PaneState &oldPane, const PaneState &newPane, const OutputState &output)
{
    const std::uint64_t oldCount = selectedCount(oldPane);
    const std::uint64_t newCount = selectedCount(newPane);
    if (oldCount == 0)
        return refuse("旧ファイルが未設定です");
    if (newCount == 0)
        return refuse("新ファイルが未設定です");
    JobRequest request;
    if (oldCount != 1 || newCount != 1) {
        if (auto text = checkPairing(oldPane, newPane, true, &request.pairs))
            return refuse(*text);
        if (auto text = checkPairing(newPane, oldPane, false, nullptr))
            return refuse(*text);
    } else {
        request.pairs.push_back({selectedName(oldPane), selectedName(newPane)});
    }
    const std::string oldBox = pathBoxText(oldPane);
    if (samePathBox(oldBox, pathBoxText(newPane)))
        return refuse("旧ファイルと新ファイルが重複しています\n[ " + oldBox + " ]");
    request.job = jobWithOutput(output);
    request.job.Kind = core::JobKind::Comp;
    request.job.SelectedCount = static_cast<int>(oldCount);
    request.job.OldPath = paneFile(oldPane, selectedName(oldPane));
    request.job.NewPath = paneFile(newPane, selectedName(newPane));
    return accept(std::move(request));
}

std::optional<JobMessage> checkDirComp(const PaneState &oldPane, const PaneState &newPane)
{
    if (selectedCount(oldPane) > 1)
        return message("旧ファイルが複数選択されています");
    if (selectedCount(newPane) > 1)
        return message("新ファイルが複数選択されています");
    return std::nullopt;
}

Assembly assembleDirComp(const PaneState &oldPane, const PaneState &newPane, core::PathRange range,
                         const std::string &chosenPath, const settings::CompareOptions &options)
{
    JobRequest request;
    core::CompareJob &job = request.job;
    job.Kind = core::JobKind::DirComp;
    job.DirCompRange = range;
    job.OldPath = paneFile(oldPane, selectedName(oldPane));
    job.NewPath = paneFile(newPane, selectedName(newPane));
    job.OutputPath = chosenPath;
    request.oldPaneFileTypePattern = oldPane.fileTypePattern;
    const struct
    {
        const std::string &path;
        const char *which;
    } sides[] = {{job.OldPath, "OLD"}, {job.NewPath, "NEW"}};
    for (const auto &side : sides)
        if (isInfoFile(side.path, options) && sameTarget(chosenPath, side.path))
            return refuse(outputIsInputText(side.which, chosenPath));
    // A side that is not an information file is compared as its directory.
    for (std::string *side : {&job.OldPath, &job.NewPath})
        if (!isInfoFile(*side, options))
            *side = core::DirPart(*side);
    return accept(std::move(request));
}

bool dirEditAllowed(const PaneState &pane)
{
    return core::PathExists(core::DirWithSep(pane.directory));
}

std::optional<JobMessage> checkDirEditName(const std::string &chosenPath,
                                           const settings::CompareOptions &options)
{
    if (dircompare::WildcardMatch(core::FileNamePart(chosenPath), options.ComboDLst, true))
        return std::nullopt;
    return message("ﾃﾞｨﾚｸﾄﾘｺﾝﾍﾟｱﾌｧｲﾙの拡張子が違います\n拡張子は " + options.ComboDLst +
                   " のみ有功です");
}

Assembly assembleDirEdit(const PaneState &pane, const std::string &chosenPath)
{
    JobRequest request;
    request.job.Kind = core::JobKind::DirEdit;
    request.job.OldPath = core::DirWithSep(pane.directory);
    request.job.OutputPath = chosenPath;
    return accept(std::move(request));
}

Assembly assembleStepCnt(const PaneState &pane, const settings::CompareOptions &options)
{
    if (pane.currentRow < 0 || static_cast<size_t>(pane.currentRow) >= pane.names.size())
        return {};
    JobRequest request;
    core::CompareJob &job = request.job;
    job.Kind = core::JobKind::StepCnt;
    job.OldPath = paneFile(pane, pane.names[static_cast<size_t>(pane.currentRow)]);
    job.OutputPath = core::DirWithSep(core::DirPart(job.OldPath)) +
                     core::expandPattern(options.ComboStp, core::ResultBaseName(job.OldPath));
    if (sameTarget(job.OutputPath, job.OldPath))
        return refuse(outputIsInputText("OLD", job.OutputPath));
    return accept(std::move(request));
}

std::optional<JobMessage> checkStepCsv(const PaneState &pane)
{
    if (pane.names.empty())
        return message("ファイルボックスに対象ファイルが有りません");
    return std::nullopt;
}

Assembly assembleStepCsv(const PaneState &pane, int paneIndex, const std::string &chosenPath)
{
    JobRequest request;
    core::CompareJob &job = request.job;
    job.Kind = core::JobKind::StepCSV;
    job.OldPath = core::DirWithSep(pane.directory);
    job.OutputPath = chosenPath;
    job.Pane = paneIndex;
    job.SelectedCount = static_cast<int>(pane.names.size());
    for (const std::string &name : pane.names)
        if (sameTarget(chosenPath, job.OldPath + name))
            return refuse(outputIsInputText("OLD", chosenPath));
    request.rows = pane.names;
    return accept(std::move(request));
}

// ---- Output file dialogs ----

DialogSpec dirCompDialog(const std::string &openIn)
{
    return {"ﾃﾞｨﾚｸﾄﾘｺﾝﾍﾟｱ結果ﾌｧｲﾙの指定",
            {{"結果ﾌｧｲﾙ(*.lst)", "*.lst"}, {"全てのﾌｧｲﾙ(*.*)", "*"}},
            "DIR_COMP.lst",
            "",
            openIn};
}

DialogSpec dirEditDialog(const std::string &openIn, const settings::CompareOptions &options)
{
    return {"ﾃﾞｨﾚｸﾄﾘｺﾝﾍﾟｱﾌｧｲﾙの指定",
            {{"ﾃﾞｨﾚｸﾄﾘｺﾝﾍﾟｱﾌｧｲﾙ(" + options.ComboDLst + ")", options.ComboDLst}},
            "",
            "",
            openIn};
}

DialogSpec stepCsvDialog(const std::string &openIn)
{
    return {"出力CSVﾌｧｲﾙの指定",
            {{"ｶﾝﾏ編集ﾌｧｲﾙ(*.CSV)", "*.CSV"}, {"全てのﾌｧｲﾙ(*.*)", "*"}},
            "STEP.CSV",
            "csv",
            openIn};
}

JobMessage createFileQuestion(const DialogSpec &dialog, const std::string &path)
{
    JobMessage question = message(path + "\nこのファイルは存在しません。\nファイルを作成しますか？",
                                  MessageIcon::Question);
    question.title = dialog.title;
    return question;
}

// ---- Output location and the status-bar preview ----

JobMessage releaseFixedOutputQuestion()
{
    return message("出力結果ﾌｧｲﾙを出力するﾃﾞｨﾚｸﾄﾘは常に固定されています。\n"
                   "出力先固定オプションを解除しますか？",
                   MessageIcon::Information);
}

Preview statusPreview(const OutputState &output, const PaneState &oldPane, const PaneState &newPane,
                      const settings::CompareOptions &options)
{
    Preview preview;
    preview.elseDir = output.ElseDir;
    core::CompareJob sample = jobWithOutput(output);
    std::string oldPath, newPath;
    const bool oldDir = output.OutputLocation == core::ResultLocation::OldDir;
    if (oldDir || output.OutputLocation == core::ResultLocation::NewDir) {
        const PaneState &pane = oldDir ? oldPane : newPane;
        const std::string name = selectedCount(pane) == 1 ? selectedName(pane)
                                 : oldDir                 ? " <Old File Name> "
                                                          : " <New File Name> ";
        oldPath = paneFile(oldPane, name);
        newPath = paneFile(newPane, name);
        preview.elseDir = core::DirWithSep(pane.directory);
    } else {
        oldPath = selectedCount(oldPane) == 1 ? selectedName(oldPane) : " <Old File Name> ";
    }
    preview.text =
        " LIST=" + compare::MakeResultPaths(sample, options, oldPath, newPath).OutputPath;
    if (output.OptSbnList)
        preview.text += " / Sbn List";
    if (output.OptCsvList)
        preview.text += " / Csv List";
    if (output.OptMrgSrc)
        preview.text += " / Mrg Src";
    return preview;
}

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
    return {};
}

std::string resultTitleRow(std::uint64_t number, core::JobKind kind, std::string_view path)
{
    std::string digits = std::to_string(number);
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
        return job.SelectedCount >= 2 ? "Lumeridge  < MultiSelect Compare >"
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
    return std::string("Lumeridge  < Directory Compare ") + rangeText(job.DirCompRange) + " > ";
}

namespace {

std::string dirCompMessage(const core::CompareJob &job, const settings::CompareOptions &options)
{
    const std::string first = isInfoFile(job.OldPath, options)
                                  ? core::FileNamePart(job.OldPath) + " ﾃﾞｨﾚｸﾄﾘ情報ﾌｧｲﾙと "
                                  : core::DirPart(job.OldPath) + " と";
    const std::string second = isInfoFile(job.NewPath, options)
                                   ? core::FileNamePart(job.NewPath) + " ﾃﾞｨﾚｸﾄﾘ情報ﾌｧｲﾙを比較し"
                                   : core::DirPart(job.NewPath) + " を比較し";
    return first + second + "\n" + core::FileNamePart(job.OutputPath) + " に出力します";
}

std::string compMessage(const core::CompareJob &job, const settings::CompareOptions &options)
{
    if (job.SelectedCount >= 2)
        return "複数コンペア （ " + std::to_string(job.SelectedCount) + " ファイル ） を開始します";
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
    if (!log.openAppend(settings::programDirectory() + "/drvdebug.log"))
        return;
    std::string line = core::localTimeText(std::time(nullptr)) + " >> ";
    charset::appendSjis(line, message);
    log.writeLine(line);
    log.close();
}

} // namespace dorvan::jobs
