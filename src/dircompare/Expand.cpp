#include "Expand.h"

#include "DirWalk.h"
#include "InfoRecord.h"
#include "Wildcard.h"

#include "charset/TextIO.h"

#include <bit>
#include <cassert>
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

    // fileDir: a live side's directory as the file system names it
    // ("/sub/"), empty for an information file.
    void setDirectory(std::string_view relativeDirUtf8, std::string_view pathPrefixSjis,
                      std::string_view fileDir)
    {
        m_text.clear();
        if (m_settings.range == core::PathRange::Full)
            appendKey(m_text, m_side.root, m_settings.key);
        if (m_settings.range != core::PathRange::None)
            appendKey(m_text, relativeDirUtf8, m_settings.key);
        m_side.addDirectory(m_text, pathPrefixSjis, fileDir.empty() ? fileDir : fileDir.substr(1));
    }

    bool takes(std::string_view nameUtf8) const
    {
        return m_settings.filter == nullptr || m_settings.filter->IsTargetFile(nameUtf8);
    }

    // nameSjis is the stored form of an information file's name, or empty
    // to encode nameUtf8. False when the name is too long to keep.
    bool add(std::string_view nameUtf8, std::string_view nameSjis, CivilTime time,
             std::int64_t size)
    {
        m_text.clear();
        appendKey(m_text, nameUtf8, m_settings.key);
        if (nameSjis.empty()) {
            m_name.clear();
            appendEncodedName(m_name, nameUtf8);
            nameSjis = m_name;
        }
        return m_side.addEntry(m_text, nameSjis, time, size);
    }

private:
    Side &m_side;
    const ExpandSettings &m_settings;
    std::string m_text; // the key part being built
    std::string m_name;
};

class ExpandVisitor : public WalkVisitor
{
public:
    ExpandVisitor(Side &side, const ExpandSettings &settings)
        : m_builder(side, settings), m_goOn(settings.goOn)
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
            m_builder.setDirectory(relativeDir, m_prefix, relativeDir);
        }
        if (m_builder.takes(f.name))
            m_builder.add(f.name, {}, m_times.civil(f.mtime), f.size);
    }

private:
    EntryBuilder m_builder;
    LocalTimes m_times;
    const std::function<bool()> &m_goOn;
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
        auto unreadable = [&] {
            error = side.path + ": " + std::to_string(lineNumber) + " 行目のﾚｺｰﾄﾞを読めません";
            return false;
        };
        if (!splitInfoRecord(line, r) || !parseDateText(r.dateText, time) ||
            !parseSize(r.sizeText, size))
            return unreadable();
        if (!haveDir || r.relativeDir != currentDir) {
            currentDir.assign(r.relativeDir);
            haveDir = true;
            builder.setDirectory(decodeName(r.relativeDir), r.relativeDir, {});
        }
        std::string name = decodeName(r.name);
        if (builder.takes(name) && !builder.add(name, r.name, time, size))
            return unreadable();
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

namespace {

unsigned char upperAscii(unsigned char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c;
}

// upperAscii on each byte of v at once.
std::uint64_t upperAscii8(std::uint64_t v)
{
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    const std::uint64_t low = v & (0x7F * ones);
    const std::uint64_t fromA = low + (0x80 - 'a') * ones;     // top bit: at least 'a'
    const std::uint64_t pastZ = low + (0x80 - 'z' - 1) * ones; // top bit: past 'z'
    const std::uint64_t lower = fromA & ~pastZ & ~v & (0x80 * ones);
    return v - (lower >> 2);
}

// Eight key bytes as one big-endian number, so that numbers order as the
// bytes do; a-z read as A-Z when upper.
std::uint64_t load8(const char *p, bool upper)
{
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    if (upper)
        v = upperAscii8(v);
    if constexpr (std::endian::native == std::endian::little)
        v = __builtin_bswap64(v);
    return v;
}

// A key as up to two pieces read one after the other.
struct KeyPieces
{
    std::string_view piece[2];
    bool upper[2];
    int count;

    static KeyPieces whole(const EntryKey &k) { return {{k.dir, k.own}, {false, k.upper}, 2}; }
    static KeyPieces own(const EntryKey &k) { return {{k.own, {}}, {k.upper, false}, 1}; }
};

int comparePieces(const KeyPieces &a, const KeyPieces &b)
{
    int ia = 0, ib = 0;
    size_t pa = 0, pb = 0;
    for (;;) {
        while (ia < a.count && pa == a.piece[ia].size()) {
            ++ia;
            pa = 0;
        }
        while (ib < b.count && pb == b.piece[ib].size()) {
            ++ib;
            pb = 0;
        }
        if (ia == a.count || ib == b.count)
            return ia == a.count ? (ib == b.count ? 0 : -1) : 1;
        const size_t n = std::min(a.piece[ia].size() - pa, b.piece[ib].size() - pb);
        const char *x = a.piece[ia].data() + pa;
        const char *y = b.piece[ib].data() + pb;
        if (!a.upper[ia] && !b.upper[ib]) {
            int c = std::memcmp(x, y, n);
            if (c != 0)
                return c < 0 ? -1 : 1;
        } else {
            size_t i = 0;
            for (; i + 8 <= n; i += 8) {
                const std::uint64_t cx = load8(x + i, a.upper[ia]);
                const std::uint64_t cy = load8(y + i, b.upper[ib]);
                if (cx != cy)
                    return cx < cy ? -1 : 1;
            }
            for (; i < n; ++i) {
                unsigned char cx = static_cast<unsigned char>(x[i]);
                unsigned char cy = static_cast<unsigned char>(y[i]);
                if (a.upper[ia])
                    cx = upperAscii(cx);
                if (b.upper[ib])
                    cy = upperAscii(cy);
                if (cx != cy)
                    return cx < cy ? -1 : 1;
            }
        }
        pa += n;
        pb += n;
    }
}

} // namespace

int compareKeys(const EntryKey &a, const EntryKey &b)
{
    // Most pairs the merge and the sort meet share their directory part.
    if (a.dir.size() == b.dir.size() &&
        (a.dir.data() == b.dir.data() ||
         std::memcmp(a.dir.data(), b.dir.data(), a.dir.size()) == 0))
        return comparePieces(KeyPieces::own(a), KeyPieces::own(b));
    return comparePieces(KeyPieces::whole(a), KeyPieces::whole(b));
}

std::string keyText(const EntryKey &key)
{
    std::string text(key.dir);
    for (char c : key.own)
        text.push_back(key.upper ? static_cast<char>(upperAscii(static_cast<unsigned char>(c)))
                                 : c);
    return text;
}

void Side::addDirectory(std::string_view dirKey, std::string_view dirPath, std::string_view fileDir)
{
    dirs.push_back({texts.add(dirKey), texts.add(dirPath), texts.add(fileDir)});
}

namespace {

bool isUpperOf(std::string_view key, std::string_view name)
{
    if (key.size() != name.size())
        return false;
    for (size_t i = 0; i < key.size(); ++i)
        if (static_cast<unsigned char>(key[i]) != upperAscii(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

} // namespace

bool Side::addEntry(std::string_view ownKey, std::string_view name, CivilTime time,
                    std::int64_t size)
{
    if (name.size() > DirEntry::kMaxName || ownKey.size() > DirEntry::kMaxName || dirs.empty())
        return false;
    KeyForm form = ownKey == name            ? KeyForm::Name
                   : isUpperOf(ownKey, name) ? KeyForm::UpperName
                                             : KeyForm::Stored;
    const char *at = nullptr;
    if (form == KeyForm::Stored) {
        const auto keySize = static_cast<std::uint32_t>(ownKey.size());
        m_text.assign(ownKey);
        m_text.append(reinterpret_cast<const char *>(&keySize), sizeof keySize);
        m_text.append(name);
        at = texts.add(m_text).data() + ownKey.size() + sizeof keySize;
    } else {
        at = texts.add(name).data();
    }
    entries.push_back(
        {at, static_cast<std::uint32_t>(dirs.size() - 1),
         static_cast<std::uint32_t>(name.size()) | static_cast<std::uint32_t>(form) << 30, time,
         size});
    return true;
}

EntryKey Side::key(const DirEntry &e) const
{
    const std::string_view dir = dirs[e.dir].key;
    switch (e.keyForm()) {
    case KeyForm::Name:
        break;
    case KeyForm::UpperName:
        return {dir, e.Name(), true};
    case KeyForm::Stored: {
        std::uint32_t keySize = 0;
        std::memcpy(&keySize, e.name - sizeof keySize, sizeof keySize);
        return {dir, {e.name - sizeof keySize - keySize, keySize}, false};
    }
    }
    return {dir, e.Name(), false};
}

void Side::appendFile(std::string &out, const DirEntry &e) const
{
    out.append(dirs[e.dir].file);
    out.append(decodeName(e.Name()));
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
    std::uint32_t size; // of the whole key
    std::uint32_t index;
};

std::uint64_t chunkAt(const EntryKey &key, size_t depth)
{
    const size_t dirSize = key.dir.size();
    if (depth + 8 <= dirSize)
        return load8(key.dir.data() + depth, false);
    if (depth >= dirSize && depth - dirSize + 8 <= key.own.size())
        return load8(key.own.data() + (depth - dirSize), key.upper);
    std::uint64_t c = 0;
    const size_t have = std::min<size_t>(8, key.size() - depth);
    for (size_t i = 0; i < have; ++i) {
        const size_t at = depth + i;
        unsigned char b = 0;
        if (at < key.dir.size()) {
            b = static_cast<unsigned char>(key.dir[at]);
        } else {
            b = static_cast<unsigned char>(key.own[at - key.dir.size()]);
            if (key.upper)
                b = upperAscii(b);
        }
        c |= std::uint64_t{b} << (56 - 8 * i);
    }
    return c;
}

// Sorts items eight key bytes at a time: a range is ordered by the chunk at
// its depth, then each run of keys that agree up to there and go on is
// ordered by the next chunk. Only the bytes up to where keys differ are
// read, however long the prefixes they share (the paths of one directory
// share theirs).
void sortByChunks(const Side &side, std::vector<SortItem> &items)
{
    struct Range
    {
        size_t first, last; // [first, last)
        size_t depth;
    };
    const DirEntry *entries = side.entries.data();
    std::vector<Range> todo = {{0, items.size(), 0}};
    while (!todo.empty()) {
        const Range r = todo.back();
        todo.pop_back();
        const size_t depth = r.depth;
        // Of two equal chunks, a key that ends within them is a proper
        // prefix of a longer one: the bytes left, at most 9 ("goes on").
        auto left = [depth](const SortItem &x) { return std::min<size_t>(x.size - depth, 9); };
        // The entries lie scattered once sorted: each entry is asked for a
        // few items ahead and its texts a few items after that, so that
        // the loads overlap.
        constexpr size_t kAhead = 8;
        for (size_t i = r.first; i < r.last; ++i) {
            if (i + 2 * kAhead < r.last)
                __builtin_prefetch(entries + items[i + 2 * kAhead].index);
            if (i + kAhead < r.last) {
                const DirEntry &e = entries[items[i + kAhead].index];
                __builtin_prefetch(e.name);
                __builtin_prefetch(side.dirs[e.dir].key.data() + depth);
            }
            items[i].chunk = chunkAt(side.key(entries[items[i].index]), depth);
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

// The entries of one list (indices into side.entries, ascending) sorted
// by key, ties by index.
void sortIndices(const Side &side, std::uint32_t *first, std::uint32_t *last)
{
    const size_t count = static_cast<size_t>(last - first);
    if (count < 2)
        return;
    if (count <= 64) {
        std::sort(first, last, [&side](std::uint32_t a, std::uint32_t b) {
            const int c = compareKeys(side.key(side.entries[a]), side.key(side.entries[b]));
            return c != 0 ? c < 0 : a < b;
        });
        return;
    }
    std::vector<SortItem> items(count);
    for (size_t i = 0; i < count; ++i)
        items[i] = {0, static_cast<std::uint32_t>(side.key(side.entries[first[i]]).size()),
                    first[i]};
    sortByChunks(side, items);
    for (size_t i = 0; i < count; ++i)
        first[i] = items[i].index;
}

// Sorts by directories: the entries of one directory key share that key
// as their prefix, so the directories are sorted first, each directory's
// entries among themselves, and the lists are then laid out as the keys
// nest. A directory whose key is a prefix of another's (its parent) has
// its entries placed around that one's: an entry goes before the other's
// whole list when its own key orders before the rest of the other's key
// ("A.TXT" before the list of "/SUB/A/" in "/SUB/"), after it otherwise.
// Where an entry's own key holds the rest of another directory's key
// ("A/B" in "/SUB/" beside "/SUB/A/") the lists interleave in ways this
// does not follow: false, and order is left unfinished.
//
// Reads each directory's entries together, where the plain sort reads the
// whole side eight bytes at a time in scattered order: on a large tree
// several times faster.
bool sortByDirectories(const Side &side, std::vector<std::uint32_t> &order)
{
    const std::vector<SideDir> &dirs = side.dirs;
    std::vector<std::uint32_t> dirOrder(dirs.size());
    for (size_t i = 0; i < dirs.size(); ++i)
        dirOrder[i] = static_cast<std::uint32_t>(i);
    std::sort(dirOrder.begin(), dirOrder.end(), [&dirs](std::uint32_t a, std::uint32_t b) {
        const int c = CompareKey(dirs[a].key, dirs[b].key);
        return c != 0 ? c < 0 : a < b;
    });
    // Directories of equal keys (one directory met again after a
    // subdirectory, or names equal once folded) form one group.
    std::vector<std::uint32_t> groupOf(dirs.size());
    std::vector<std::string_view> groupKey;
    for (std::uint32_t d : dirOrder) {
        if (groupKey.empty() || dirs[d].key != groupKey.back())
            groupKey.push_back(dirs[d].key);
        groupOf[d] = static_cast<std::uint32_t>(groupKey.size() - 1);
    }
    // The entries of each group in listing order, then in key order.
    std::vector<std::uint32_t> start(groupKey.size() + 1, 0);
    for (const DirEntry &e : side.entries)
        ++start[groupOf[e.dir] + 1];
    for (size_t g = 0; g < groupKey.size(); ++g)
        start[g + 1] += start[g];
    std::vector<std::uint32_t> grouped(side.entries.size());
    {
        std::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
        for (size_t i = 0; i < side.entries.size(); ++i)
            grouped[fill[groupOf[side.entries[i].dir]]++] = static_cast<std::uint32_t>(i);
    }
    for (size_t g = 0; g < groupKey.size(); ++g)
        sortIndices(side, grouped.data() + start[g], grouped.data() + start[g + 1]);

    struct Open
    {
        std::uint32_t group;
        std::uint32_t next; // in grouped
    };
    std::vector<Open> open;
    order.clear();
    order.reserve(side.entries.size());
    auto flush = [&](const Open &o) {
        order.insert(order.end(), grouped.begin() + o.next, grouped.begin() + start[o.group + 1]);
    };
    for (std::uint32_t g = 0; g < groupKey.size(); ++g) {
        const std::string_view key = groupKey[g];
        while (!open.empty() && !key.starts_with(groupKey[open.back().group])) {
            flush(open.back());
            open.pop_back();
        }
        if (!open.empty()) {
            Open &parent = open.back();
            const std::string_view rest = key.substr(groupKey[parent.group].size());
            const KeyPieces list{{rest, {}}, {false, false}, 1};
            for (; parent.next < start[parent.group + 1]; ++parent.next) {
                const std::uint32_t e = grouped[parent.next];
                const EntryKey k = side.key(side.entries[e]);
                const int c = comparePieces(KeyPieces::own(k), list);
                if (c >= 0 && k.own.size() >= rest.size() &&
                    comparePieces(KeyPieces::own({{}, k.own.substr(0, rest.size()), k.upper}),
                                  list) == 0)
                    return false;
                if (c > 0)
                    break;
                order.push_back(e);
            }
        }
        open.push_back({g, start[g]});
    }
    while (!open.empty()) {
        flush(open.back());
        open.pop_back();
    }
    assert(order.size() == side.entries.size() && "every entry placed once");
    return true;
}

} // namespace

void sortEntries(Side &side)
{
    std::vector<DirEntry> &entries = side.entries;
    std::vector<std::uint32_t> order;
    if (!sortByDirectories(side, order)) {
        order.resize(entries.size());
        for (size_t i = 0; i < entries.size(); ++i)
            order[i] = static_cast<std::uint32_t>(i);
        sortIndices(side, order.data(), order.data() + order.size());
    }
    // Entry i takes the place order[i] names, one cycle of the permutation
    // at a time, in place: a copy of a million-entry side would be its
    // largest single cost in memory. A placed item is marked done.
    constexpr std::uint32_t kDone = static_cast<std::uint32_t>(-1);
    for (size_t begin = 0; begin < order.size(); ++begin) {
        if (order[begin] == kDone)
            continue;
        const DirEntry held = entries[begin];
        size_t at = begin;
        for (;;) {
            const size_t from = order[at];
            order[at] = kDone;
            if (from == begin) {
                entries[at] = held;
                break;
            }
            entries[at] = entries[from];
            at = from;
        }
    }
}

} // namespace dorvan::dircompare
