/*
 * Reads a directory into sorted lists, builds the rows of the file-type list and decides which
 * names a filter lets through. listDirectory folds and sorts the names once; filteredNames then
 * drops names without disturbing that order, and listPaneFiles joins the two and turns an errno
 * into text. Captions, stored positions and patterns all go back to fileTypeRows, so a position
 * and its row agree as long as the options are the same in both calls.
 */
#include "PaneList.h"

#include "charset/Utf8.h"
#include "core/Paths.h"
#include "core/Text.h"
#include "dircompare/Wildcard.h"
#include "settings/IniFile.h"
#include "settings/SettingsStore.h"

#include <unicode/uchar.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <string_view>
#include <utility>

namespace dorvan::jobs {

namespace {

constexpr char32_t kInvalidBase = 0x110000; // past every character: stray bytes sort last

// The name with every character mapped to lower case; stray bytes kept.
std::string foldedName(const std::string &name)
{
    std::string out;
    out.reserve(name.size());
    for (size_t i = 0; i < name.size();) {
        // The loop has no step of its own: decodeUtf8 moves i past what it read, and start keeps
        // the beginning so that stray bytes can be copied unchanged.
        const size_t start = i;
        const char32_t c = charset::decodeUtf8(name, i, kInvalidBase);
        if (charset::isInvalidByte(c, kInvalidBase)) {
            out.append(name, start, i - start);
            continue;
        }
        charset::appendUtf8(out, static_cast<char32_t>(u_tolower(static_cast<UChar32>(c))));
    }
    return out;
}

} // namespace

std::vector<FileTypeRow> fileTypeRows(const settings::CompareOptions &o)
{
    std::vector<FileTypeRow> rows = {
        {"旧ﾌｧｲﾙ (*.OLD;*.BAK)", "*.OLD;*.BAK"},
        {"新ﾌｧｲﾙ (*.NEW)", "*.NEW"},
        {"ﾃﾞｨﾚｸﾄﾘ情報ﾌｧｲﾙ (" + o.ComboDLst + ")", o.ComboDLst},
    };
    // The shorter of the two lists sets the limit. Skipped pairs leave no gap, so a row's position
    // counts the filled pairs only and shifts when an earlier one is blanked.
    for (size_t i = 0; i < o.FPatternTtl.size() && i < o.FPattern.size(); ++i)
        if (!core::isBlank(o.FPatternTtl[i]) && !core::isBlank(o.FPattern[i]))
            rows.push_back({o.FPatternTtl[i] + " (" + o.FPattern[i] + ")", o.FPattern[i]});
    // This row has to stay last, because storedFileTypeIndex takes count - 1 for it. The fixed
    // rows also keep the list from being empty, which makes position 0 a valid fallback.
    rows.push_back({"全て (*.*)", "*.*"});
    return rows;
}

std::vector<std::string> fileTypeEntries(const settings::CompareOptions &o)
{
    std::vector<std::string> captions;
    for (FileTypeRow &row : fileTypeRows(o))
        captions.push_back(std::move(row.caption));
    return captions;
}

std::string fileTypeEntry(const settings::CompareOptions &options, long index)
{
    std::vector<std::string> list = fileTypeEntries(options);
    return list[static_cast<size_t>(clampComboIdx(index, static_cast<int>(list.size())))];
}

int storedFileTypeIndex(const settings::CompareOptions &options, int pane)
{
    const int count = static_cast<int>(fileTypeRows(options).size());
    const std::string stored =
        settings::ReadSetting("Option", pane == 0 ? "ComboIdx0" : "ComboIdx1", "");
    if (core::isBlank(stored))
        return count - 1; // a first start lists every file: "全て (*.*)"
    return clampComboIdx(settings::leadingNumber(stored), count);
}

FileTypeRow storedFileTypeRow(const settings::CompareOptions &options, int pane)
{
    std::vector<FileTypeRow> rows = fileTypeRows(options);
    return rows[static_cast<size_t>(storedFileTypeIndex(options, pane))];
}

std::string entryFilter(const std::string &entry)
{
    // The first "(" counts, so "C (old) (*.c)" gives "old". Without a ")" the rest of the text is
    // taken; without a "(" the result is empty, and filterPasses lets no name through for it.
    const size_t open = entry.find('(');
    if (open == std::string::npos)
        return {};
    const size_t close = entry.find(')', open + 1);
    return entry.substr(open + 1,
                        close == std::string::npos ? std::string::npos : close - open - 1);
}

bool filterPasses(const std::string &filter, const std::string &name)
{
    std::string_view rest = filter;
    for (;;) {
        const size_t semi = rest.find(';');
        // At the last pattern semi is npos and substr takes all that is left. "*.OLD; *.BAK" is
        // tried as "*.OLD", then as "*.BAK".
        const std::string pattern = core::trimSpaces(rest.substr(0, semi));
        // "*.*" is accepted before the matcher is asked, so a name without a dot, such as
        // "Makefile", passes too.
        if (pattern == "*.*" ||
            (!pattern.empty() && dircompare::WildcardMatch(name, pattern, true)))
            return true;
        if (semi == std::string_view::npos)
            return false;
        rest.remove_prefix(semi + 1);
    }
}

std::string paneNameKey(const std::string &name)
{
    return foldedName(name);
}

bool paneKeyBefore(const std::string &keyA, const std::string &a, const std::string &keyB,
                   const std::string &b)
{
    // The byte comparison is reached only for equal keys and gives names such as "B" and "b" a
    // fixed order.
    if (keyA != keyB)
        return keyA < keyB;
    return a < b;
}

bool paneNameBefore(const std::string &a, const std::string &b)
{
    // Most names are ASCII: while both are, their folded forms are their
    // bytes with A-Z lowered, compared here without building them (a sort of
    // a 100,000-file directory makes 1.7 million of these comparisons).
    const size_t common = std::min(a.size(), b.size());
    size_t i = 0;
    for (; i < common; ++i) {
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[i]);
        // A byte outside ASCII in either name ends the shortcut, and both names are folded in full
        // from their start. Raw bytes would not do, since the Kelvin sign (U+212A) folds to an
        // ASCII "k".
        if ((ca | cb) & 0x80)
            break;
        const unsigned char la = ca >= 'A' && ca <= 'Z' ? ca + ('a' - 'A') : ca;
        const unsigned char lb = cb >= 'A' && cb <= 'Z' ? cb + ('a' - 'A') : cb;
        if (la != lb)
            return la < lb;
    }
    // "ab" comes before "ABC" because it is shorter; "AB" and "ab" have equal length and fold
    // alike, so their bytes decide.
    if (i == common) // one folds to a prefix of the other, or both fold alike
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    return paneKeyBefore(foldedName(a), a, foldedName(b), b);
}

int clampComboIdx(long stored, int count)
{
    // With 5 entries, 4 stays 4, while 5 and -1 both become 0. The caller needs a non-empty list
    // to use the result as an index.
    return stored >= 0 && stored < count ? static_cast<int>(stored) : 0;
}

bool isHiddenName(std::string_view name)
{
    return !name.empty() && name.front() == '.';
}

DirListing listDirectory(const std::string &dir, bool withTimes)
{
    DirListing out;
    // An empty name reads the current directory.
    DIR *d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (d == nullptr) {
        out.error = errno;
        return out;
    }
    const int fd = ::dirfd(d);
    std::vector<std::pair<std::string, std::string>> subdirs; // key, name
    while (const dirent *e = ::readdir(d)) {
        if (isHiddenName(e->d_name))
            continue;
        struct stat st = {};
        // Links, and entries whose type the file system does not report, always go on to fstatat.
        // Its flags of 0 follow a link, so the mode is that of the target; the name is resolved
        // against the open directory.
        if (!withTimes && (e->d_type == DT_REG || e->d_type == DT_DIR))
            st.st_mode = e->d_type == DT_REG ? S_IFREG : S_IFDIR;
        else if (::fstatat(fd, e->d_name, &st, 0) != 0)
            continue; // a dangling link or a name gone meanwhile
        if (S_ISDIR(st.st_mode))
            subdirs.emplace_back(foldedName(e->d_name), e->d_name);
        else if (S_ISREG(st.st_mode))
            out.files.push_back(
                {e->d_name, static_cast<long long>(st.st_mtime), foldedName(e->d_name)});
    }
    ::closedir(d);
    // The keys are built once a name, not once a comparison.
    std::sort(subdirs.begin(), subdirs.end());
    out.subdirs.reserve(subdirs.size());
    for (auto &s : subdirs)
        out.subdirs.push_back(std::move(s.second));
    std::sort(out.files.begin(), out.files.end(), [](const ListedFile &a, const ListedFile &b) {
        return paneKeyBefore(a.key, a.name, b.key, b.name);
    });
    return out;
}

std::string listTimeText(long long mtime)
{
    return core::localTimeText(static_cast<std::time_t>(mtime), "%Y/%m/%d %H:%M");
}

std::vector<std::string> filteredNames(const DirListing &listing, const std::string &filter)
{
    std::vector<std::string> names;
    for (const ListedFile &f : listing.files)
        if (filterPasses(filter, f.name))
            names.push_back(f.name);
    return names;
}

bool listPaneFiles(const std::string &dir, const std::string &filter,
                   std::vector<std::string> &names, std::string &error)
{
    const DirListing listing = listDirectory(dir);
    if (listing.error != 0) {
        // On failure names keeps its former content, and on success error does.
        error = dir + ": " + std::strerror(listing.error);
        return false;
    }
    names = filteredNames(listing, filter);
    return true;
}

} // namespace dorvan::jobs
