/*
 * Builds the table of stored options from OptionList.inc and applies its rules to a record. A row
 * pairs a name and a range with a small function that returns a reference to the field in whatever
 * record it is given, so the same row serves reading, writing and fetching the default. Stored
 * text enters through setFromStoredText one field at a time; holdToRanges then checks what the
 * record holds, including texts and ties between fields, and puts defaults back. numberAllowed,
 * textAllowed and crossFieldProblem judge without changing anything.
 */
#include "OptionTable.h"

#include "IniFile.h"
#include "SettingsStore.h"
#include "core/Text.h"

#include <algorithm>

namespace dorvan::settings {

namespace {

constexpr OptionSpec intRow(std::string_view name, int lo, int hi, int tab,
                            std::string_view caption, int &(*number)(CompareOptions &))
{
    return OptionSpec{name, OptionKind::Int, lo, hi, TextRule::Any, tab, caption, number, nullptr};
}

// The 0-1 range makes numberAllowed refuse 2 for a flag, while setFromStoredText and holdToRanges
// turn a non-zero number into 1 without consulting it.
constexpr OptionSpec flagRow(std::string_view name, int tab, std::string_view caption,
                             int &(*number)(CompareOptions &))
{
    return OptionSpec{name, OptionKind::Flag, 0, 1, TextRule::Any, tab, caption, number, nullptr};
}

// A text row has no number accessor and a number row has no text accessor, so kind must be tested
// before either pointer is called. The 0-0 range means nothing here; rule takes its place.
constexpr OptionSpec textRow(std::string_view name, TextRule rule, int tab,
                             std::string_view caption, std::string &(*text)(CompareOptions &))
{
    return OptionSpec{name, OptionKind::Text, 0, 0, rule, tab, caption, nullptr, text};
}

// The default is dropped here: CompareOptions is declared from the same list with it, and
// defaults() reads it from there. The comma ending the expansion separates the table rows.
#define DORVAN_INT(name, def, lo, hi, tab, caption)                                                \
    intRow(#name, lo, hi, tab, caption, [](CompareOptions &o) -> int & { return o.name; }),
#define DORVAN_FLAG(name, def, tab, caption)                                                       \
    flagRow(#name, tab, caption, [](CompareOptions &o) -> int & { return o.name; }),
#define DORVAN_TEXT(name, def, rule, tab, caption)                                                 \
    textRow(#name, TextRule::rule, tab, caption,                                                   \
            [](CompareOptions &o) -> std::string & { return o.name; }),
// An array field becomes three rows: DCompOut gives DCompOut0, DCompOut1 and DCompOut2, reaching
// elements 0 to 2, each with its own caption.
#define DORVAN_FLAGS3(name, d0, d1, d2, tab, c0, c1, c2)                                           \
    flagRow(#name "0", tab, c0, [](CompareOptions &o) -> int & { return o.name[0]; }),             \
        flagRow(#name "1", tab, c1, [](CompareOptions &o) -> int & { return o.name[1]; }),         \
        flagRow(#name "2", tab, c2, [](CompareOptions &o) -> int & { return o.name[2]; }),
#define DORVAN_TEXTS3(name, d0, d1, d2, tab, caption)                                              \
    textRow(#name "0", TextRule::Any, tab, caption,                                                \
            [](CompareOptions &o) -> std::string & { return o.name[0]; }),                         \
        textRow(#name "1", TextRule::Any, tab, caption,                                            \
                [](CompareOptions &o) -> std::string & { return o.name[1]; }),                     \
        textRow(#name "2", TextRule::Any, tab, caption,                                            \
                [](CompareOptions &o) -> std::string & { return o.name[2]; }),

const OptionSpec kTable[] = {
#include "OptionList.inc"
};

#undef DORVAN_INT
#undef DORVAN_FLAG
#undef DORVAN_TEXT
#undef DORVAN_FLAGS3
#undef DORVAN_TEXTS3

// Counts rows, not declared fields, so an array among them takes three. patternFields() cuts this
// many from the front of the table; a row added, removed or moved there in OptionList.inc changes
// what a pattern holds.
constexpr size_t kPatternFieldCount = 17;

const CompareOptions &defaults()
{
    static const CompareOptions d;
    return d;
}

bool inRows(std::span<const OptionSpec> rows, std::string_view name)
{
    return std::any_of(rows.begin(), rows.end(),
                       [&](const OptionSpec &s) { return s.name == name; });
}

// The lookup result is used without a test, so name must be that of a row.
void resetToDefault(CompareOptions &o, std::string_view name)
{
    const OptionSpec *opt = findOption(name);
    if (opt->kind == OptionKind::Text)
        opt->text(o) = opt->textOf(defaults());
    else
        opt->number(o) = opt->numberOf(defaults());
}

// Whether a stored text starts with a number, as leadingNumber reads one:
// blanks, an optional sign, then a digit or a point and a digit. "12abc"
// does; "", " " and "abc" do not.
bool startsWithNumber(std::string_view text)
{
    size_t i = text.find_first_not_of(" \t");
    if (i == std::string_view::npos)
        return false;
    if (text[i] == '-' || text[i] == '+')
        ++i;
    // Answers false past the end, so "-" and "+." are no numbers while "-.5" is one.
    auto digit = [&](size_t k) { return k < text.size() && text[k] >= '0' && text[k] <= '9'; };
    return digit(i) || (i < text.size() && text[i] == '.' && digit(i + 1));
}

std::string outsideNote(const OptionSpec &opt, std::string_view stored)
{
    return std::string(opt.name) + "=" + std::string(stored) + " is outside " + rangeText(opt) +
           "; the default " + opt.valueText(defaults()) + " is used";
}

} // namespace

std::string OptionSpec::valueText(const CompareOptions &o) const
{
    return kind == OptionKind::Text ? textOf(o) : std::to_string(numberOf(o));
}

std::span<const OptionSpec> optionTable()
{
    return kTable;
}

std::span<const OptionSpec> patternFields()
{
    return std::span<const OptionSpec>(kTable).first(kPatternFieldCount);
}

// The pointer leads into the static table and stays valid; the row's name has the table's
// spelling, whatever the caller wrote.
const OptionSpec *findOption(std::string_view name)
{
    for (const OptionSpec &s : kTable)
        if (equalsIgnoreAsciiCase(s.name, name))
            return &s;
    return nullptr;
}

std::string_view tabCaption(int tab)
{
    static constexpr std::string_view captions[] = {
        "",
        "ﾃｷｽﾄｺﾝﾍﾟｱ比較条件",
        "ﾃｷｽﾄｺﾝﾍﾟｱ出力形式",
        "ﾃｷｽﾄｺﾝﾍﾟｱ補足",
        "同時出力機能",
        "ﾃﾞｨﾚｸﾄﾘｺﾝﾍﾟｱ",
        "その他機能",
        "画面制御(1)",
        "画面制御(2)",
    };
    return tab >= 0 && tab <= 8 ? captions[tab] : "";
}

std::string rangeText(const OptionSpec &opt)
{
    switch (opt.kind) {
    case OptionKind::Flag:
        return "0 or 1";
    case OptionKind::Int:
        return std::to_string(opt.min) + "-" + std::to_string(opt.max);
    case OptionKind::Text:
        switch (opt.rule) {
        case TextRule::Any:
            return "any text";
        case TextRule::HasStar:
            return "a text holding *";
        case TextRule::NotBlank:
            return "a text that is not blank";
        case TextRule::NotAllFiles:
            return "patterns separated by ; other than *.*";
        }
    }
    return {};
}

// Takes a long so that a value is tested before it is narrowed to int: with a 64-bit long,
// 4294967386 fails a 70-300 range here, where the cast alone would give 90.
bool numberAllowed(const OptionSpec &opt, long value)
{
    return value >= opt.min && value <= opt.max;
}

bool textAllowed(const OptionSpec &opt, std::string_view value)
{
    switch (opt.rule) {
    case TextRule::Any:
        return true;
    case TextRule::HasStar:
        return value.find('*') != std::string_view::npos;
    case TextRule::NotBlank:
        return !core::trimBlanks(value).empty();
    // Compares the trimmed text as a whole, so " *.* " is refused and an empty text is accepted.
    case TextRule::NotAllFiles:
        return core::trimBlanks(value) != "*.*";
    }
    return true;
}

std::string crossFieldProblem(const CompareOptions &o)
{
    // Equal columns pass and give a compare width of 1. When both rules are broken, this message
    // is the one returned.
    if (o.OptEDCol < o.OptSTCol)
        return "OptEDCol (" + std::to_string(o.OptEDCol) + ") must not be below OptSTCol (" +
               std::to_string(o.OptSTCol) + ")";
    if (o.DCompOut[0] == 0 && o.DCompOut[1] == 0 && o.DCompOut[2] == 0)
        return "one of DCompOut0, DCompOut1 and DCompOut2 must be 1";
    return {};
}

std::string setFromStoredText(const OptionSpec &opt, CompareOptions &o, std::string_view stored)
{
    if (opt.kind == OptionKind::Text) {
        opt.text(o) = std::string(stored);
        return {};
    }
    const long v = leadingNumber(stored);
    if (opt.kind == OptionKind::Flag) {
        // A blank or a word is no setting of the flag: it must not turn it off.
        if (!startsWithNumber(stored)) {
            opt.number(o) = opt.numberOf(defaults());
            return outsideNote(opt, stored);
        }
        // "-1" and "2" both turn the flag on; "0.4" rounds to 0 and turns it off.
        opt.number(o) = v != 0 ? 1 : 0;
        return {};
    }
    if (numberAllowed(opt, v)) {
        opt.number(o) = static_cast<int>(v);
        return {};
    }
    opt.number(o) = opt.numberOf(defaults());
    return outsideNote(opt, stored);
}

// Single fields are handled before the groups, because a field put back to its default can itself
// break a tie with a field that was in range. The columns are therefore compared as they stand
// after the loop.
std::vector<std::string> holdToRanges(CompareOptions &o, std::span<const OptionSpec> rows)
{
    std::vector<std::string> notes;
    for (const OptionSpec &opt : rows) {
        if (opt.kind == OptionKind::Flag) {
            // Every non-zero flag counts as on.
            if (opt.number(o) != 0)
                opt.number(o) = 1;
            continue;
        }
        bool ok = opt.kind == OptionKind::Int ? numberAllowed(opt, opt.number(o))
                                              : textAllowed(opt, opt.text(o));
        if (ok)
            continue;
        // The note is built before the reset, while the record still holds the refused value.
        notes.push_back(std::string(opt.name) + "=" + opt.valueText(o) + " is outside " +
                        rangeText(opt) + "; the default " + opt.valueText(defaults()) + " is used");
        resetToDefault(o, opt.name);
    }

    // Gives up when one of the names is not among rows, so a call for part of the table does not
    // change fields outside that part. Otherwise the whole group is reset, each value being noted
    // just before it goes: 50 and 20 give "OptSTCol=50 OptEDCol=20 break the rule that OptEDCol is
    // not below OptSTCol; the defaults are used".
    auto group = [&](std::initializer_list<std::string> names, const std::string &rule) {
        for (const std::string &n : names)
            if (!inRows(rows, n))
                return;
        std::string list;
        for (const std::string &n : names) {
            list += (list.empty() ? "" : " ") + n + "=" + findOption(n)->valueText(o);
            resetToDefault(o, n);
        }
        notes.push_back(list + " break the rule that " + rule + "; the defaults are used");
    };
    if (o.OptEDCol < o.OptSTCol)
        group({"OptSTCol", "OptEDCol"}, "OptEDCol is not below OptSTCol");
    if (o.DCompOut[0] == 0 && o.DCompOut[1] == 0 && o.DCompOut[2] == 0)
        group({"DCompOut0", "DCompOut1", "DCompOut2"}, "one of them is 1");
    return notes;
}

} // namespace dorvan::settings
