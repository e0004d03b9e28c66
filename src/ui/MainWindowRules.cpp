/*
 * Plain functions behind the main window's panes and menus, working on strings, options and the
 * file system without touching a widget. Directories are split into components, compared without
 * regard to case and joined again; synchroTarget combines these steps to decide where the second
 * pane follows. listDirectory reads the disk for a pane, and nearestExistingDirectory finds a
 * directory to fall back on. The menu functions turn stored options into what is shown, while
 * clearDirectCharsetCode changes the options themselves.
 */
#include "MainWindowRules.h"

#include "charset/CharsetReader.h"
#include "dircompare/Wildcard.h"
#include "jobs/PaneList.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace dorvan::ui {

namespace {

bool equalsNoCase(std::string_view a, std::string_view b)
{
    // Case-insensitive for ASCII and, through the wildcard matcher, for
    // other letters: an exact one-to-one match with no wildcard characters
    // in the way.
    if (a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
            return std::tolower(static_cast<unsigned char>(x)) ==
                   std::tolower(static_cast<unsigned char>(y));
        }))
        return true;
    // From here on a serves as the pattern, so a name holding a wildcard character could match a
    // different one; such a name is equal only by the comparison above.
    if (a.find_first_of("*?#[") != std::string_view::npos)
        return false;
    return dircompare::WildcardMatch(b, a, true);
}

std::string lastOf(const std::vector<std::string> &c)
{
    // The root has no components and gives an empty text, so two panes at the root count as being
    // in step.
    return c.empty() ? std::string() : c.back();
}

std::string joinComponents(const std::vector<std::string> &c)
{
    std::string out;
    for (const std::string &s : c)
        out += "/" + s;
    return out.empty() ? "/" : out;
}

} // namespace

std::vector<FileTypeRow> fileTypeRows(const settings::CompareOptions &options)
{
    return jobs::fileTypeRows(options);
}

bool nameMatchesFilter(std::string_view name, std::string_view pattern)
{
    return jobs::filterPasses(std::string(pattern), std::string(name));
}

int clampComboIdx(long stored, int count)
{
    return stored >= 0 && stored < count ? static_cast<int>(stored) : 0;
}

std::string withoutSep(std::string_view dir)
{
    std::string s(dir);
    // Stops at one character so that "/" survives; "/a//" loses both separators and gives "/a".
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s.empty() ? "/" : s;
}

std::string nearestExistingDirectory(const std::string &path)
{
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(path.empty() ? "/" : path, ec);
    if (ec)
        return "/";
    // Folds "." and ".." in the text alone, without looking at links. Each parent_path() below
    // then leads upwards, and the loop ends at the root at the latest.
    p = p.lexically_normal();
    while (true) {
        if (std::filesystem::is_directory(p, ec))
            return withoutSep(p.string());
        if (!p.has_relative_path())
            return "/";
        p = p.parent_path();
    }
}

std::vector<std::string> pathComponents(std::string_view dir)
{
    std::vector<std::string> out;
    size_t start = 0;
    while (start < dir.size()) {
        size_t end = dir.find('/', start);
        if (end == std::string_view::npos)
            end = dir.size();
        // An empty piece is skipped, so "//a/b/" gives {"a", "b"}.
        if (end > start)
            out.emplace_back(dir.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

std::string synchroTarget(std::string_view previous, std::string_view now, std::string_view other)
{
    const auto p = pathComponents(previous);
    const auto n = pathComponents(now);
    auto o = pathComponents(other);
    if (!equalsNoCase(lastOf(o), lastOf(p)))
        return {};
    // i counts the leading components that previous and now share, and where it stops tells the
    // direction. From /w/a to /w/a/b it stops at 2, the end of previous, so an other of /x/a
    // becomes /x/a/b.
    size_t i = 0;
    while (i < p.size() && i < n.size() && equalsNoCase(p[i], n[i]))
        ++i;
    if (i >= p.size() && i >= n.size())
        return {};
    if (i >= p.size()) {
        o.push_back(n[i]);
        return joinComponents(o);
    }
    if (i < n.size())
        return {}; // a move sideways: the panes fall out of step
    if (!equalsNoCase(lastOf(o), p[i]))
        return {};
    // Going up needs two matches: other ends in the component just left, and the one before it
    // equals the last of now. From /w/a/b to /w/a, /x/a/b gives /x/a, while /x/c/b stays.
    const std::string beforeLast = o.size() >= 2 ? o[o.size() - 2] : std::string();
    if (o.empty() || !equalsNoCase(beforeLast, lastOf(n)))
        return {};
    o.pop_back();
    return joinComponents(o);
}

MatchMenuState matchMenuState(int optMatch)
{
    MatchMenuState s;
    // An optMatch of 5 marks item 1 and hides the last item. 7 is not in the table, so the
    // defaults stand: item 4 marked and visible, with the caption "Else(7行)".
    for (int i = 0; i < 4; ++i) {
        if (kMatchLines[i] == optMatch) {
            s.marked = i;
            s.elseVisible = false;
            break;
        }
    }
    s.elseCaption = "Else(" + std::to_string(optMatch) + "行)";
    return s;
}

void clearDirectCharsetCode(settings::CompareOptions &options)
{
    const std::string &code = options.CharsetCode;
    if (code.empty() || code == charset::kFullAuto)
        return;
    for (const std::string &name : options.CharsetList)
        if (!name.empty() && name == code)
            return;
    options.CharsetCode.clear();
}

std::vector<std::string> charsetMenuNames(const settings::CompareOptions &options)
{
    std::vector<std::string> names;
    for (const std::string &name : options.CharsetList)
        if (!name.empty())
            names.push_back(name);
    names.emplace_back("直接指定");
    names.emplace_back(charset::kFullAuto);
    return names;
}

} // namespace dorvan::ui

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace dorvan::ui {

DirListing listDirectory(const std::string &dir)
{
    DirListing out;
    DIR *d = ::opendir(dir.c_str());
    if (d == nullptr) {
        // Taken at once, before another call can change errno.
        out.error = errno;
        return out;
    }
    const int fd = ::dirfd(d);
    while (const dirent *e = ::readdir(d)) {
        if (e->d_name[0] == '.')
            continue; // ".", ".." and hidden names
        struct stat st;
        // Flag 0 follows symbolic links, so a link to a directory is listed as a subdirectory. The
        // name is resolved against the open directory, not the current one.
        if (::fstatat(fd, e->d_name, &st, 0) != 0)
            continue; // a dangling link or a name gone meanwhile
        if (S_ISDIR(st.st_mode))
            out.subdirs.emplace_back(e->d_name);
        else if (S_ISREG(st.st_mode))
            out.files.push_back({e->d_name, static_cast<long long>(st.st_mtime)});
    }
    ::closedir(d);
    std::sort(out.subdirs.begin(), out.subdirs.end(), jobs::paneNameBefore);
    std::sort(out.files.begin(), out.files.end(), [](const ListedFile &a, const ListedFile &b) {
        return jobs::paneNameBefore(a.name, b.name);
    });
    return out;
}

std::string listTimeText(long long mtime)
{
    std::time_t t = static_cast<std::time_t>(mtime);
    std::tm tm{};
    ::localtime_r(&t, &tm);
    char buf[64];
    // tm counts years from 1900 and months from 0, hence the two additions.
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d %02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min);
    return buf;
}

} // namespace dorvan::ui
