#include "Expand.h"

#include "DirWalk.h"
#include "InfoRecord.h"
#include "Wildcard.h"

#include "charset/TextIO.h"

#include <cstring>

namespace dorvan::dircompare {

std::string fileTypePattern(bool select, std::string_view oldPanePattern)
{
    return select ? std::string(oldPanePattern) : "*.*";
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
        m_text.assign(m_keyPrefix);
        appendKey(m_text, nameUtf8, m_settings.key);
        e.Key = m_side.texts.add(m_text);
        m_text.assign(m_pathPrefix);
        if (nameSjis.empty())
            appendEncodedName(m_text, nameUtf8);
        else
            m_text.append(nameSjis);
        e.Path = m_side.texts.add(m_text);
        e.Time = time;
        e.Size = size;
    }

    // The entry just added lies at relativeDirUtf8 + nameUtf8 below the root.
    void addFile(std::string_view relativeDirUtf8, std::string_view nameUtf8)
    {
        m_text.assign(relativeDirUtf8.substr(1));
        m_text.append(nameUtf8);
        m_text.push_back('\0');
        std::string_view stored = m_side.texts.add(m_text);
        m_side.files.push_back(stored.substr(0, stored.size() - 1));
    }

private:
    Side &m_side;
    const ExpandSettings &m_settings;
    std::string m_keyPrefix;
    std::string m_pathPrefix;
    std::string m_text; // the key or path being built
};

class ExpandVisitor : public WalkVisitor
{
public:
    ExpandVisitor(Side &side, const ExpandSettings &settings)
        : m_builder(side, settings), m_goOn(settings.goOn), m_keepFiles(settings.keepFiles)
    {}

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
            m_prefix.clear();
            appendEncodedName(m_prefix, relativeDir);
            m_builder.setDirectory(relativeDir, m_prefix);
        }
        if (!m_builder.takes(f.name))
            return;
        m_builder.add(f.name, {}, m_times.civil(f.mtime), f.size);
        if (m_keepFiles)
            m_builder.addFile(relativeDir, f.name);
    }

private:
    EntryBuilder m_builder;
    LocalTimes m_times;
    const std::function<bool()> &m_goOn;
    bool m_keepFiles;
    bool m_abandoned = false;

public:
    bool abandoned() const { return m_abandoned; }

private:
    std::string m_prefix; // the relative directory in code page 932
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

std::string_view TextStore::add(std::string_view text)
{
    if (text.empty())
        return {};
    if (text.size() > m_capacity - m_used) {
        m_capacity = std::max(kBlock, text.size());
        m_blocks.push_back(std::make_unique_for_overwrite<char[]>(m_capacity));
        m_used = 0;
    }
    char *at = m_blocks.back().get() + m_used;
    std::memcpy(at, text.data(), text.size());
    m_used += text.size();
    return {at, text.size()};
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

// A sort item: eight bytes of the key from the depth being sorted, as one
// big-endian number with zero padding past the key's end, and the entry's
// listing position, which breaks ties, so that the result is the stable
// order.
struct SortItem
{
    std::uint64_t chunk;
    const char *key;
    std::uint32_t size; // of the whole key
    std::uint32_t index;
};

std::uint64_t chunkAt(const SortItem &item, size_t depth)
{
    std::uint64_t c = 0;
    const size_t have = std::min<size_t>(8, item.size - depth);
    for (size_t i = 0; i < have; ++i)
        c |= std::uint64_t{static_cast<unsigned char>(item.key[depth + i])} << (56 - 8 * i);
    return c;
}

// Sorts items eight key bytes at a time: a range is ordered by the chunk at
// its depth, then each run of keys that agree up to there and go on is
// ordered by the next chunk. Only the bytes up to where keys differ are
// read, however long the prefixes they share (the paths of one directory
// share theirs).
void sortByChunks(std::vector<SortItem> &items)
{
    struct Range
    {
        size_t first, last; // [first, last)
        size_t depth;
    };
    std::vector<Range> todo = {{0, items.size(), 0}};
    while (!todo.empty()) {
        const Range r = todo.back();
        todo.pop_back();
        const size_t depth = r.depth;
        // Of two equal chunks, a key that ends within them is a proper
        // prefix of a longer one: the bytes left, at most 9 ("goes on").
        auto left = [depth](const SortItem &x) { return std::min<size_t>(x.size - depth, 9); };
        // The keys lie scattered once sorted: each is asked for a few items
        // ahead, so that the loads overlap.
        constexpr size_t kAhead = 16;
        for (size_t i = r.first; i < r.last; ++i) {
            if (i + kAhead < r.last)
                __builtin_prefetch(items[i + kAhead].key + depth);
            items[i].chunk = chunkAt(items[i], depth);
        }
        std::sort(items.begin() + static_cast<std::ptrdiff_t>(r.first),
                  items.begin() + static_cast<std::ptrdiff_t>(r.last),
                  [&left](const SortItem &a, const SortItem &b) {
                      if (a.chunk != b.chunk)
                          return a.chunk < b.chunk;
                      const size_t la = left(a), lb = left(b);
                      return la != lb ? la < lb : a.index < b.index;
                  });
        size_t i = r.first;
        while (i < r.last) {
            size_t end = i + 1;
            while (end < r.last && items[end].chunk == items[i].chunk &&
                   left(items[end]) == left(items[i]))
                ++end;
            if (end - i > 1 && left(items[i]) == 9)
                todo.push_back({i, end, depth + 8});
            i = end;
        }
    }
}

} // namespace

void sortEntries(std::vector<DirEntry> &entries, std::vector<std::string_view> *files)
{
    std::vector<SortItem> items(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        items[i] = {0, entries[i].Key.data(), static_cast<std::uint32_t>(entries[i].Key.size()),
                    static_cast<std::uint32_t>(i)};
    sortByChunks(items);
    // Entry i takes the place items[i] names, one cycle of the permutation
    // at a time, in place: a copy of a million-entry side would be its
    // largest single cost in memory. A placed item is marked done.
    const bool withFiles = files != nullptr && !files->empty();
    constexpr std::uint32_t kDone = static_cast<std::uint32_t>(-1);
    for (size_t start = 0; start < items.size(); ++start) {
        if (items[start].index == kDone)
            continue;
        DirEntry held = entries[start];
        std::string_view heldFile = withFiles ? (*files)[start] : std::string_view();
        size_t at = start;
        for (;;) {
            const size_t from = items[at].index;
            items[at].index = kDone;
            if (from == start) {
                entries[at] = held;
                if (withFiles)
                    (*files)[at] = heldFile;
                break;
            }
            entries[at] = entries[from];
            if (withFiles)
                (*files)[at] = (*files)[from];
            at = from;
        }
    }
}

} // namespace dorvan::dircompare
