#include "Expand.h"

#include "DirWalk.h"
#include "InfoRecord.h"
#include "Wildcard.h"

#include "charset/TextIO.h"

#include <cstring>

namespace dorvan::dircompare {

std::string fileTypePattern(bool select, std::string_view oldPaneEntry)
{
    if (!select)
        return "*.*";
    size_t open = oldPaneEntry.find('(');
    size_t first = open == std::string_view::npos ? 0 : open + 1;
    if (oldPaneEntry.empty() || first >= oldPaneEntry.size() - 1)
        return {};
    size_t end = oldPaneEntry.size() - 1;
    return std::string(oldPaneEntry.substr(first, end - first));
}

FileTypeFilter::FileTypeFilter(std::string pattern)
{
    if (pattern == "*.*") {
        m_all = true;
        return;
    }
    if (pattern.empty())
        return;
    size_t start = 0;
    for (;;) {
        size_t semi = pattern.find(';', start);
        m_pieces.push_back(pattern.substr(start, semi - start));
        if (semi == std::string::npos)
            break;
        start = semi + 1;
    }
}

bool FileTypeFilter::IsTargetFile(std::string_view name) const
{
    if (m_all)
        return true;
    for (const std::string &piece : m_pieces)
        if (WildcardMatch(name, piece, false))
            return true;
    return false;
}

namespace {

// Builds the entries of one side: the key and path prefixes are made once
// per directory, each file adds only its name.
class EntryBuilder
{
public:
    EntryBuilder(Side &side, const ExpandSettings &settings) : m_side(side), m_settings(settings) {}

    void setDirectory(std::string_view relativeDirUtf8, std::string_view pathPrefixSjis)
    {
        m_keyPrefix.clear();
        if (m_settings.range == core::PathRange::Full)
            appendKey(m_keyPrefix, m_side.root, m_settings.key);
        if (m_settings.range != core::PathRange::None)
            appendKey(m_keyPrefix, relativeDirUtf8, m_settings.key);
        m_pathPrefix.assign(pathPrefixSjis);
    }

    bool takes(std::string_view nameUtf8) const
    {
        return m_settings.filter == nullptr || m_settings.filter->IsTargetFile(nameUtf8);
    }

    // nameSjis is the stored form of an information file's name, or empty
    // to encode nameUtf8.
    void add(std::string_view nameUtf8, std::string_view nameSjis, CivilTime time,
             std::int64_t size)
    {
        DirEntry &e = m_side.entries.emplace_back();
        e.Key.reserve(m_keyPrefix.size() + nameUtf8.size() + 8);
        e.Key = m_keyPrefix;
        appendKey(e.Key, nameUtf8, m_settings.key);
        e.Path.reserve(m_pathPrefix.size() + nameUtf8.size() + 8);
        e.Path = m_pathPrefix;
        if (nameSjis.empty())
            appendEncodedName(e.Path, nameUtf8);
        else
            e.Path.append(nameSjis);
        e.Time = time;
        e.Size = size;
    }

private:
    Side &m_side;
    const ExpandSettings &m_settings;
    std::string m_keyPrefix;
    std::string m_pathPrefix;
};

class ExpandVisitor : public WalkVisitor
{
public:
    ExpandVisitor(Side &side, const ExpandSettings &settings)
        : m_builder(side, settings), m_goOn(settings.goOn)
    {
        m_rootSjis = encodeName(side.root);
    }

    bool enterDirectory(const std::string &) override
    {
        if (!m_abandoned && m_goOn && !m_goOn())
            m_abandoned = true;
        return !m_abandoned;
    }

    void file(const std::string &relativeDir, const WalkFile &f) override
    {
        if (relativeDir != m_currentDir) {
            m_currentDir = relativeDir;
            std::string prefix = m_rootSjis;
            appendEncodedName(prefix, relativeDir);
            m_builder.setDirectory(relativeDir, prefix);
        }
        if (m_builder.takes(f.name))
            m_builder.add(f.name, {}, civilFromLocal(f.mtime), f.size);
    }

private:
    EntryBuilder m_builder;
    const std::function<bool()> &m_goOn;
    bool m_abandoned = false;

public:
    bool abandoned() const { return m_abandoned; }

private:
    std::string m_rootSjis;
    std::string m_currentDir;
};

std::string rootOf(const std::string &path)
{
    if (!path.empty() && path.back() == '/')
        return path.substr(0, path.size() - 1);
    return path;
}

} // namespace

bool expandDirectory(Side &side, const ExpandSettings &settings, std::string &error)
{
    side.root = rootOf(side.path);
    side.rootDisplay = encodeName(side.root) + "/";
    ExpandVisitor visitor(side, settings);
    WalkError failed = walkTree(side.path, visitor, settings.walk);
    if (visitor.abandoned()) {
        error.clear();
        return false;
    }
    if (!failed)
        return true;
    error = failed.path + ": " + charset::describeError(failed.error);
    return false;
}

bool expandInfoFile(Side &side, charset::LineReader &reader, const ExpandSettings &settings,
                    std::string &error)
{
    std::string_view line;
    if (!reader.next(line)) {
        error = side.path + ": " +
                (reader.error().empty() ? std::string("ﾙｰﾄ行がありません") : reader.error());
        return false;
    }
    side.root = decodeName(line);
    side.rootDisplay = std::string(line) + "/";
    EntryBuilder builder(side, settings);
    std::string currentDir;
    bool haveDir = false;
    size_t lineNumber = 1;
    while (reader.next(line)) {
        ++lineNumber;
        if (lineNumber % 4096 == 0 && settings.goOn && !settings.goOn()) {
            error.clear();
            return false;
        }
        InfoRecord r;
        CivilTime time = 0;
        long long size = 0;
        if (!splitInfoRecord(line, r) || !parseDateText(r.dateText, time) ||
            !parseSize(r.sizeText, size)) {
            error = side.path + ": " + std::to_string(lineNumber) + " 行目のﾚｺｰﾄﾞを読めません";
            return false;
        }
        if (!haveDir || r.relativeDir != currentDir) {
            currentDir.assign(r.relativeDir);
            haveDir = true;
            builder.setDirectory(decodeName(r.relativeDir), r.relativeDir);
        }
        std::string name = decodeName(r.name);
        if (builder.takes(name))
            builder.add(name, r.name, time, size);
    }
    if (!reader.error().empty()) {
        error = side.path + ": " + reader.error();
        return false;
    }
    return true;
}

int CompareKey(std::string_view a, std::string_view b)
{
    size_t n = a.size() < b.size() ? a.size() : b.size();
    int c = n == 0 ? 0 : std::memcmp(a.data(), b.data(), n);
    if (c == 0)
        c = a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

void SortNames(std::vector<std::string> &names, std::ptrdiff_t lo, std::ptrdiff_t hi)
{
    if (lo >= hi)
        return;
    std::stable_sort(
        names.begin() + lo, names.begin() + hi + 1,
        [](const std::string &a, const std::string &b) { return CompareKey(a, b) < 0; });
}

namespace {

// A sort item: the key's first eight bytes as one big-endian number (keys
// hold no NUL, so a shorter key's zero padding orders correctly), which
// settles most comparisons without touching the entry.
struct SortItem
{
    std::uint64_t head;
    DirEntry *entry;
};

std::uint64_t headOf(std::string_view key)
{
    std::uint64_t h = 0;
    for (size_t i = 0; i < 8; ++i)
        h = (h << 8) | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
    return h;
}

} // namespace

void sortEntries(std::vector<DirEntry> &entries)
{
    std::vector<SortItem> items;
    items.reserve(entries.size());
    for (DirEntry &e : entries)
        items.push_back({headOf(e.Key), &e});
    std::stable_sort(items.begin(), items.end(), [](const SortItem &a, const SortItem &b) {
        if (a.head != b.head)
            return a.head < b.head;
        // Equal heads: the first eight bytes (or the whole of a shorter key) agree.
        const std::string &ka = a.entry->Key;
        const std::string &kb = b.entry->Key;
        size_t skip = std::min<size_t>(8, std::min(ka.size(), kb.size()));
        return CompareKey(std::string_view(ka).substr(skip), std::string_view(kb).substr(skip)) < 0;
    });
    std::vector<DirEntry> sorted;
    sorted.reserve(entries.size());
    for (const SortItem &item : items)
        sorted.push_back(std::move(*item.entry));
    entries = std::move(sorted);
}

} // namespace dorvan::dircompare
