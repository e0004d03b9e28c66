#pragma once
// A small INI text file: "[Section]" lines open sections, "Name=value" lines
// hold values (the name is the text before the first "=", the value the rest
// of the line, unquoted). Section and value names are looked up without
// regard to ASCII case. Lines of any other form are kept as they are and
// ignored. The file is handled as bytes: the settings file is UTF-8, the
// condition pattern files are Shift_JIS, and the caller converts.

#include "core/Text.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dorvan::settings {

class IniFile
{
public:
    // Reads the file (readOwnFile, at most kSettingsFileLimit); a missing or
    // refused file gives an empty document, and problem() says why a file
    // that is there was not read.
    static IniFile load(const std::string &path);
    static IniFile parse(std::string_view text);

    std::optional<std::string> value(std::string_view section, std::string_view name) const;
    void setValue(std::string_view section, std::string_view name, std::string_view value);
    void removeSection(std::string_view section);
    bool hasSection(std::string_view section) const;

    std::string text() const;
    // Writes the document through a temporary file and a rename, so that a
    // failed write never leaves a half-written file. Creates the directory.
    // A document loaded from a file that could not be read is not saved
    // over it (false).
    bool save(const std::string &path) const;
    // Why the loaded file was not read, or empty.
    const std::string &problem() const { return m_problem; }

private:
    struct Line
    {
        std::string raw;  // the line as read, for lines kept unchanged
        std::string name; // value name, empty for other lines
        std::string value;
        bool isValue = false;
    };
    struct Section
    {
        std::string name;   // empty for lines before the first section line
        std::string header; // the section line as read
        std::vector<Line> lines;
    };
    Section *findSection(std::string_view name);
    const Section *findSection(std::string_view name) const;

    std::vector<Section> m_sections;
    std::string m_eol = "\n";
    bool m_bom = false; // the text began with a UTF-8 byte-order mark
    std::string m_problem;
};

using core::equalsIgnoreAsciiCase;

} // namespace dorvan::settings
