#pragma once
// The table of the stored options: one row per stored value (an array field
// gives three rows, name0 to name2), in the record's order, with the range
// the options dialog enforces and the caption it shows. Loading, saving,
// --set, --options, the condition patterns and the validation all work from
// this table, so the rules cannot drift apart.

#include "Options.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dorvan::settings {

enum class OptionKind { Int, Flag, Text };

// What a text option must hold.
enum class TextRule {
    Any,
    HasStar,     // a name pattern: holds a "*"
    NotBlank,    // not empty after trimming blanks
    NotAllFiles, // a list of patterns that is not "*.*" after trimming
};

struct OptionSpec
{
    std::string_view name; // the stored value name, e.g. "DCompOut1"
    OptionKind kind;
    int min = 0; // Int and Flag: the accepted values min..max
    int max = 0;
    TextRule rule = TextRule::Any;
    int tab = 0; // the options dialog's tab, 0 when the dialog does not show it
    std::string_view caption;
    int &(*number)(CompareOptions &) = nullptr;       // Int and Flag
    std::string &(*text)(CompareOptions &) = nullptr; // Text

    std::string_view section() const { return name == "VerDisp" ? "Settings" : "Option"; }
    int numberOf(const CompareOptions &o) const { return number(const_cast<CompareOptions &>(o)); }
    const std::string &textOf(const CompareOptions &o) const
    {
        return text(const_cast<CompareOptions &>(o));
    }
    // The value as stored: decimal text for numbers.
    std::string valueText(const CompareOptions &o) const;
};

// Every stored option.
std::span<const OptionSpec> optionTable();
// The seventeen fields of a condition pattern, in the pattern file's order.
std::span<const OptionSpec> patternFields();
// The row of a stored name, looked up without regard to ASCII case.
const OptionSpec *findOption(std::string_view name);
// The captions of the options dialog's tabs 1 to 8 (empty for 0).
std::string_view tabCaption(int tab);

// The range as a reader sees it: "70-300", "0 or 1", "a text holding *", ...
std::string rangeText(const OptionSpec &opt);
bool numberAllowed(const OptionSpec &opt, long value);
bool textAllowed(const OptionSpec &opt, std::string_view value);

// The rules that tie several fields together: the end column not below the
// start column, one detail of the directory compare report at least. Returns
// the first broken one as a short text naming the fields, empty when all
// hold. A user file-type row with only a title or only a pattern is no file
// type (the panes leave it out); the dialog refuses one, stored values keep it.
std::string crossFieldProblem(const CompareOptions &options);

// Sets the field from its stored text: a text as it stands, a number as the
// leading decimal number of the text (a non-zero flag is on); a number
// outside the field's range, and a flag whose text holds no number (blank,
// a word), take the default. Returns the note for a value
// put back ("PrintCompLen=-1 is outside 70-300; the default 90 is used"),
// else an empty text. Texts are checked by holdToRanges.
std::string setFromStoredText(const OptionSpec &opt, CompareOptions &options,
                              std::string_view stored);

// Puts every field of the given rows that breaks its rule (and every group of
// fields that breaks a cross-field rule, when all its fields are among the
// rows) back to its default. Returns one line for each field or group put
// back, e.g. "PrintCompLen=-1 is outside 70-300; the default 90 is used".
std::vector<std::string> holdToRanges(CompareOptions &options, std::span<const OptionSpec> rows);

} // namespace dorvan::settings
