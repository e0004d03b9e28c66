// The options dialog's OK without a window: a form written into the record.

#include "settings/OptionsForm.h"
#include "settings/OptionTable.h"

#include "TestEnv.h"

namespace dorvan::settings {
namespace {

// Every option the dialog shows goes through the form and back: a value
// that differs from its default in every one of them comes back unchanged,
// so no control is left out of the form or of applyOptionsForm.
TEST(OptionsForm, EveryOptionOfTheDialogComesBackThroughTheForm)
{
    const CompareOptions defaults;
    CompareOptions changed;
    for (const OptionSpec &opt : optionTable()) {
        if (opt.tab == 0)
            continue;
        if (opt.kind == OptionKind::Text)
            opt.text(changed) = "x*" + std::string(opt.name);
        else
            opt.number(changed) = opt.numberOf(defaults) == opt.max ? opt.min : opt.max;
    }
    CompareOptions back;
    applyOptionsForm(dialogInputFrom(changed), back);
    for (const OptionSpec &opt : optionTable()) {
        if (opt.tab == 0)
            continue;
        EXPECT_EQ(opt.valueText(back), opt.valueText(changed)) << opt.name;
    }
}

TEST(OptionsForm, TextsAreReadAsTheDialogShowsThem)
{
    struct Case
    {
        const char *name;
        void (*fill)(OptionsDialogInput &);
        bool (*holds)(const CompareOptions &);
    } cases[] = {
        {"a width with its caption reads as its number",
         [](OptionsDialogInput &f) { f.CmbCompPrintLen = "90 (A4縦:6ﾎﾟ)"; },
         [](const CompareOptions &o) { return o.PrintCompLen == 90; }},
        {"the pattern to leave out loses its surrounding blanks",
         [](OptionsDialogInput &f) { f.TextNoPattern = " \t*.o;*.a  "; },
         [](const CompareOptions &o) { return o.NoPattern == "*.o;*.a"; }},
        {"no radio button chosen keeps the option",
         [](OptionsDialogInput &f) {
             f.OptSpData = -1;
             f.OptDbClick = -1;
         },
         [](const CompareOptions &o) { return o.OptSpData == 2 && o.OptDbClick == 1; }},
        {"filled file-type rows move up, trimmed, the rest emptied",
         [](OptionsDialogInput &f) {
             f.TextPatternTtl = {"", " C ", "H"};
             f.TextPattern = {"  ", "*.c", " *.h "};
         },
         [](const CompareOptions &o) {
             return o.FPatternTtl == std::array<std::string, 3>{"C", "H", ""} &&
                    o.FPattern == std::array<std::string, 3>{"*.c", "*.h", ""};
         }},
    };
    for (const Case &c : cases) {
        CompareOptions start;
        start.OptSpData = 2;
        start.OptDbClick = 1;
        start.FPatternTtl = {"old", "old", "old"};
        start.FPattern = {"*.x", "*.y", "*.z"};
        OptionsDialogInput form = dialogInputFrom(start);
        c.fill(form);
        CompareOptions o = start;
        applyOptionsForm(form, o);
        EXPECT_TRUE(c.holds(o)) << c.name;
    }
}

} // namespace
} // namespace dorvan::settings
