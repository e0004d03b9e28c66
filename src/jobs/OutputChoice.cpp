/*
 * Describes the output file dialogs and their questions as plain data, and works out the
 * status-bar line for the current output choice. The dialog functions return fixed texts around
 * the directory passed in. statusPreview combines the output state with both panes' selections and
 * leaves the result path itself to compare::MakeResultPaths.
 */
#include "OutputChoice.h"

#include "compare/Driver.h"
#include "core/Paths.h"

namespace dorvan::jobs {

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
    // ComboDLst serves as both the caption text and the pattern, so the filter shown is the one
    // applied.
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
        // Only a single selected file gives a real name; none or several give the placeholder. The
        // name comes from the pane that receives the result and is used for both paths, whatever
        // the other pane has selected.
        const std::string name = selectedCount(pane) == 1 ? selectedName(pane)
                                 : oldDir                 ? " <Old File Name> "
                                                          : " <New File Name> ";
        oldPath = paneFile(oldPane, name);
        newPath = paneFile(newPane, name);
        preview.elseDir = core::DirWithSep(pane.directory);
    } else {
        // For the other locations only the Old name is filled in, without a directory, and newPath
        // stays empty.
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

} // namespace dorvan::jobs
