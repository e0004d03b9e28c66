/*
 * Reads INI text into sections of lines, answers and changes values in memory, and writes the text
 * back. Each line keeps its raw form beside the parsed name and value; lookups use the parsed
 * parts, while output uses only the raw ones, so untouched lines keep their spacing and comments.
 * Section 0 holds whatever precedes the first header and has no header itself. A load problem
 * stays with the object and blocks a later save.
 */
#include "IniFile.h"

#include "WholeFile.h"
#include "core/Text.h"

#include <cstdio>
#include <filesystem>

namespace dorvan::settings {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

} // namespace

IniFile IniFile::load(const std::string &path)
{
    std::string text;
    std::string problem = readOwnFile(path, kSettingsFileLimit, text);
    IniFile ini = parse(text);
    // Set after parsing, because parse returns a new object that would not carry it.
    ini.m_problem = std::move(problem);
    return ini;
}

IniFile IniFile::parse(std::string_view text)
{
    IniFile ini;
    ini.m_sections.push_back(Section{});
    // A byte-order mark written by an editor is not part of the first line;
    // text() writes it back, so that a file reads the same after a save.
    if (text.substr(0, kBom.size()) == kBom) {
        text.remove_prefix(kBom.size());
        ini.m_bom = true;
    }
    // One CRLF anywhere selects CRLF for the whole file on output, so mixed line endings come out
    // uniform.
    if (text.find("\r\n") != std::string_view::npos)
        ini.m_eol = "\r\n";
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        std::string_view line =
            text.substr(pos, end == std::string_view::npos ? text.npos : end - pos);
        pos = end == std::string_view::npos ? text.size() : end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        std::string_view trimmed = core::trimBlanks(line);
        if (trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.back() == ']') {
            Section s;
            s.name = std::string(core::trimBlanks(trimmed.substr(1, trimmed.size() - 2)));
            // The header keeps its blanks although the name is trimmed: "[ Main ]" is found as
            // "Main" but written back unchanged.
            s.header = std::string(line);
            ini.m_sections.push_back(std::move(s));
            continue;
        }
        Line l;
        l.raw = std::string(line);
        size_t eq = line.find('=');
        // The first '=' splits the line, and only the name is trimmed: "Size = 8=x" gives "Size"
        // and " 8=x". With a blank name the line is kept as raw text only.
        if (eq != std::string_view::npos && !core::trimBlanks(line.substr(0, eq)).empty()) {
            l.isValue = true;
            l.name = std::string(core::trimBlanks(line.substr(0, eq)));
            l.value = std::string(line.substr(eq + 1));
        }
        ini.m_sections.back().lines.push_back(std::move(l));
    }
    return ini;
}

IniFile::Section *IniFile::findSection(std::string_view name)
{
    // Starts at 1 so that an empty name cannot match the headerless section 0. Of sections with
    // equal names, the first wins.
    for (size_t i = 1; i < m_sections.size(); ++i)
        if (equalsIgnoreAsciiCase(m_sections[i].name, name))
            return &m_sections[i];
    return nullptr;
}

const IniFile::Section *IniFile::findSection(std::string_view name) const
{
    return const_cast<IniFile *>(this)->findSection(name);
}

bool IniFile::hasSection(std::string_view section) const
{
    return findSection(section) != nullptr;
}

std::optional<std::string> IniFile::value(std::string_view section, std::string_view name) const
{
    const Section *s = findSection(section);
    if (!s)
        return std::nullopt;
    for (const Line &l : s->lines)
        if (l.isValue && equalsIgnoreAsciiCase(l.name, name))
            return l.value;
    return std::nullopt;
}

void IniFile::setValue(std::string_view section, std::string_view name, std::string_view value)
{
    Section *s = findSection(section);
    if (!s) {
        if (m_sections.empty())
            m_sections.push_back(Section{});
        Section fresh;
        fresh.name = std::string(section);
        fresh.header = "[" + fresh.name + "]";
        m_sections.push_back(std::move(fresh));
        // Taken after the push, which may move the sections and invalidate earlier pointers.
        s = &m_sections.back();
    }
    for (Line &l : s->lines) {
        if (l.isValue && equalsIgnoreAsciiCase(l.name, name)) {
            l.value = std::string(value);
            // text() writes only raw, so it must change together with value.
            l.raw = l.name + "=" + l.value;
            return;
        }
    }
    Line l;
    l.isValue = true;
    l.name = std::string(name);
    l.value = std::string(value);
    l.raw = l.name + "=" + l.value;
    // Insert after the last value line so blank separator lines stay at the end.
    auto it = s->lines.end();
    // Any non-blank line stops the walk, even one without a value: "a=1", "" becomes "a=1", "b=2",
    // "".
    while (it != s->lines.begin() && core::trimBlanks(std::prev(it)->raw).empty())
        --it;
    s->lines.insert(it, std::move(l));
}

void IniFile::removeSection(std::string_view section)
{
    for (size_t i = 1; i < m_sections.size(); ++i) {
        if (equalsIgnoreAsciiCase(m_sections[i].name, section)) {
            m_sections.erase(m_sections.begin() + static_cast<std::ptrdiff_t>(i));
            // Only the first match goes, together with all its lines; a later duplicate then
            // becomes the one found.
            return;
        }
    }
}

std::string IniFile::text() const
{
    std::string out(m_bom ? kBom : std::string_view());
    for (size_t i = 0; i < m_sections.size(); ++i) {
        const Section &s = m_sections[i];
        if (i > 0)
            out += s.header + m_eol;
        for (const Line &l : s.lines)
            out += l.raw + m_eol;
    }
    return out;
}

bool IniFile::save(const std::string &path) const
{
    if (!m_problem.empty())
        return false;
    return replaceWholeFile(path, text()).empty();
}

} // namespace dorvan::settings
