/*
 * Turns what the two panes show into one job, or into the message that refuses it. Row indices
 * pass through sortedSelection before use, so the counting, naming and pairing helpers all work on
 * the same cleaned selection. The assemble functions build a CompareJob from these helpers and end
 * in accept or refuse. The check functions hold tests meant to run before an output file is chosen
 * and give only a message. Nothing is kept between calls, but file identity is asked of the file
 * system, so an answer can change when files do.
 */
#include "JobAssembly.h"

#include "charset/Utf8.h"
#include "compare/Driver.h"
#include "core/Paths.h"
#include "core/Text.h"
#include "dircompare/Wildcard.h"

#include <unicode/uchar.h>

#include <algorithm>

namespace dorvan::jobs {

namespace {

// One past U+10FFFF, the last code point, so a value from here up cannot equal a real character.
// Invalid bytes therefore never compare equal to valid text.
constexpr char32_t kInvalidBase = 0x110000;

char32_t upper(char32_t c)
{
    // u_toupper maps one character to one character, so "ß" does not match "SS". Values outside
    // Unicode skip the call and stay as they are.
    return c < 0x110000 ? static_cast<char32_t>(u_toupper(static_cast<UChar32>(c))) : c;
}

// Drops indices past the end of names, then sorts and removes duplicates: {5, 1, 1} over three
// names gives {1}. Callers index names with the result unchecked, and isSelected needs the
// ascending order.
std::vector<size_t> sortedSelection(const PaneState &pane)
{
    std::vector<size_t> rows;
    for (size_t r : pane.selectedRows)
        if (r < pane.names.size())
            rows.push_back(r);
    std::sort(rows.begin(), rows.end());
    // unique removes only neighbouring duplicates, so the sort has to come first.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

// sorted must be ascending, as sortedSelection returns it; a binary search over the raw
// selectedRows could miss rows.
bool isSelected(const std::vector<size_t> &sorted, size_t row)
{
    return std::binary_search(sorted.begin(), sorted.end(), row);
}

// Leaves request empty; a caller tells a refusal from a job by which of the two optionals is set.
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
        // Exact spelling ends the search at once, even when a case variant was already taken. With
        // "A.C" and "a.c" both selected, "a.c" meets "a.c" although "A.C" comes first in the list.
        if (selected && candidate == name) {
            matched = candidate;
            return Match::Selected;
        }
        // The first selected case variant is kept and later ones do not replace it, but the scan
        // goes on because an exact match may still follow.
        if (selected && best != Match::Selected) {
            matched = candidate;
            best = Match::Selected;
        } else if (best == Match::Missing) {
            // Only raises Missing to NotSelected, so an unselected row never hides a selected one
            // found earlier. matched stays untouched here.
            best = Match::NotSelected;
        }
    }
    return best;
}

// name belongs to the side being checked and what fills the other side, so a New row without a
// partner reads "Nothing" under Old.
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
            // Rows are visited in ascending order, so the pairs follow the Old list. The check
            // from the New side passes null, otherwise each pair would be recorded twice.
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

} // namespace

// ---- Common definitions ----

JobMessage message(std::string text, MessageIcon icon)
{
    JobMessage m;
    m.text = std::move(text);
    m.icon = icon;
    return m;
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
    job.CompRecursive = output.CompRecursive;
    return job;
}

bool isInfoFileName(const std::string &path, const settings::CompareOptions &options)
{
    const std::string name = core::FileNamePart(path);
    // The empty test keeps a path without a file name from counting as an information file,
    // whatever the pattern would accept.
    return !name.empty() && dircompare::WildcardMatch(name, options.ComboDLst, true);
}

std::uint64_t selectedCount(const PaneState &pane)
{
    // Counts distinct valid rows, which can be fewer than selectedRows.size().
    return sortedSelection(pane).size();
}

std::string selectedName(const PaneState &pane)
{
    const std::vector<size_t> rows = sortedSelection(pane);
    // The sign test must come first, because -1 cast to size_t becomes a huge index. Being in rows
    // also proves that the current row lies within names, so the lookup needs no further check.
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
    // decodeUtf8 moves i and j forward by itself, each by the length of its own character, so the
    // two may drift apart when upper and lower case differ in byte length.
    while (i < a.size() && j < b.size()) {
        if (upper(charset::decodeUtf8(a, i, kInvalidBase)) !=
            upper(charset::decodeUtf8(b, j, kInvalidBase)))
            return false;
    }
    // Both names must be used up; "ab" against "abc" leaves the loop without a difference but is
    // not equal.
    return i == a.size() && j == b.size();
}

// ---- Commands ----

namespace {

Assembly assembleCompTree(const PaneState &oldPane, const PaneState &newPane,
                          const OutputState &output)
{
    const std::string oldDir = core::DirWithSep(oldPane.directory);
    // Both sides get the separator before the test, so a directory typed with and without its
    // final "/" is still recognised as the same.
    if (samePathBox(oldDir, core::DirWithSep(newPane.directory)))
        return refuse("旧ファイルと新ファイルが重複しています\n[ " + oldDir + " ]");
    JobRequest request;
    request.job = jobWithOutput(output);
    request.job.Kind = core::JobKind::Comp;
    request.job.OldPath = oldDir;
    request.job.NewPath = core::DirWithSep(newPane.directory);
    request.oldPaneFileTypePattern = oldPane.fileTypePattern;
    return accept(std::move(request));
}

} // namespace

Assembly assembleComp(const PaneState &oldPane, const PaneState &newPane, const OutputState &output)
{
    if (output.CompRecursive)
        return assembleCompTree(oldPane, newPane, output);
    const std::uint64_t oldCount = selectedCount(oldPane);
    const std::uint64_t newCount = selectedCount(newPane);
    if (oldCount == 0)
        return refuse("旧ファイルが未設定です");
    if (newCount == 0)
        return refuse("新ファイルが未設定です");
    JobRequest request;
    // One file on each side may be compared whatever the names. With any other counts the names
    // must pair up in both directions.
    if (oldCount != 1 || newCount != 1) {
        if (auto text = checkPairing(oldPane, newPane, true, &request.pairs))
            return refuse(*text);
        // The first pass cannot see surplus New rows: Old {a.c} against New {a.c, b.c} passes it,
        // and only this one refuses b.c.
        if (auto text = checkPairing(newPane, oldPane, false, nullptr))
            return refuse(*text);
    } else {
        request.pairs.push_back({selectedName(oldPane), selectedName(newPane)});
    }
    const std::string oldBox = pathBoxText(oldPane);
    // With one file selected per side this compares full file paths, so two files of one directory
    // are allowed. With several on both sides it compares the directories, so a multi-file compare
    // within one directory is refused.
    if (samePathBox(oldBox, pathBoxText(newPane)))
        return refuse("旧ファイルと新ファイルが重複しています\n[ " + oldBox + " ]");
    request.job = jobWithOutput(output);
    request.job.Kind = core::JobKind::Comp;
    request.job.SelectedCount = static_cast<int>(oldCount);
    // For several files these paths name just one selected file of each pane, the current or the
    // first one, and need not form a pair; the full work list is in pairs.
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
    // With nothing selected the name is empty and the path is the directory itself, which is not
    // an information file and so is compared as a directory.
    job.OldPath = paneFile(oldPane, selectedName(oldPane));
    job.NewPath = paneFile(newPane, selectedName(newPane));
    job.OutputPath = chosenPath;
    request.oldPaneFileTypePattern = oldPane.fileTypePattern;
    const struct
    {
        const std::string &path;
        const char *which;
    } sides[] = {{job.OldPath, "OLD"}, {job.NewPath, "NEW"}};
    // Has to run before the next loop, which may cut the paths down to directories. The sides
    // array refers to the job's own strings and would then show the shortened ones.
    for (const auto &side : sides)
        if (isInfoFileName(side.path, options) && sameTarget(chosenPath, side.path))
            return refuse(outputIsInputText(side.which, chosenPath));
    // A side that is not an information file is compared as its directory.
    for (std::string *side : {&job.OldPath, &job.NewPath})
        if (!isInfoFileName(*side, options))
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
    // Goes by the current row whether or not it is selected. Without a valid row the result holds
    // neither a job nor a message.
    if (pane.currentRow < 0 || static_cast<size_t>(pane.currentRow) >= pane.names.size())
        return {};
    JobRequest request;
    core::CompareJob &job = request.job;
    job.Kind = core::JobKind::StepCnt;
    job.OldPath = paneFile(pane, pane.names[static_cast<size_t>(pane.currentRow)]);
    job.OutputPath = core::DirWithSep(core::DirPart(job.OldPath)) +
                     core::expandPattern(options.ComboStp, core::ResultBaseName(job.OldPath));
    // The report goes beside the counted file under a name made from the ComboStp pattern, and a
    // pattern can reproduce the source's own name; the count would then overwrite its input.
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
    // Counts the listed rows, not the selected ones, to agree with request.rows below.
    job.SelectedCount = static_cast<int>(pane.names.size());
    // Each listed file is an input, so the chosen output is tested against them all. OldPath
    // already ends in the separator, so the name can be appended directly.
    for (const std::string &name : pane.names)
        if (sameTarget(chosenPath, job.OldPath + name))
            return refuse(outputIsInputText("OLD", chosenPath));
    request.rows = pane.names;
    return accept(std::move(request));
}

} // namespace dorvan::jobs
