/*
 * Works on directory paths as text and components, and finds where one pane should go when the
 * other has moved. pathComponents splits a path, synchroTarget compares the pieces without regard
 * to case and joinComponents builds the answer. An empty answer means that the other pane stays
 * where it is. Only nearestExistingDirectory looks at the file system.
 */
#include "PaneMoves.h"

#include "core/Text.h"
#include "dircompare/Wildcard.h"

#include <filesystem>

namespace dorvan::jobs {

namespace {

// One component against another without regard to case: ASCII letters
// folded and, through the wildcard matcher, other letters too when the
// component holds no wildcard characters in the way.
bool equalsNoCase(std::string_view a, std::string_view b)
{
    if (core::equalsIgnoreAsciiCase(a, b))
        return true;
    // The first component acts as the pattern below, so a name like "a*" must not reach the
    // matcher, where it would equal "abc".
    if (a.find_first_of("*?#[") != std::string_view::npos)
        return false;
    return dircompare::WildcardMatch(b, a, true);
}

std::string lastOf(const std::vector<std::string> &c)
{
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

std::string withoutSep(std::string_view dir)
{
    std::string s(dir);
    // The size check keeps the root: "/a//" becomes "/a", but "/" stays.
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
    p = p.lexically_normal();
    while (true) {
        if (std::filesystem::is_directory(p, ec))
            return withoutSep(p.string());
        // At the root there is no parent left to try, so this ends the climb.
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
        // Empty pieces are dropped, so "/a//b/" gives a and b, and "/" gives no components.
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
    // Afterwards i is the number of leading components that the old and the new place share.
    size_t i = 0;
    while (i < p.size() && i < n.size() && equalsNoCase(p[i], n[i]))
        ++i;
    if (i >= p.size() && i >= n.size())
        return {};
    // A move down: from /x/src to /x/src/lib with the other pane in /y/src gives /y/src/lib.
    if (i >= p.size()) {
        o.push_back(n[i]);
        return joinComponents(o);
    }
    if (i < n.size())
        return {}; // a move sideways: the panes fall out of step
    if (!equalsNoCase(lastOf(o), p[i]))
        return {};
    // A move up also needs matching parents: from /x/src/lib to /x/src, /y/src/lib follows to
    // /y/src, but /y/etc/lib stays. The empty string stands for the root on both sides.
    const std::string beforeLast = o.size() >= 2 ? o[o.size() - 2] : std::string();
    if (o.empty() || !equalsNoCase(beforeLast, lastOf(n)))
        return {};
    o.pop_back();
    return joinComponents(o);
}

} // namespace dorvan::jobs
