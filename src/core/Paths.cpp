/*
 * Cuts path text at its last "/" and asks the file system what a path names. The cutting functions
 * work on the text alone, so they also serve paths that do not exist yet. The queries keep no
 * result, so an answer holds only for the moment of the call.
 */
#include "Paths.h"

#include "Text.h"

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace dorvan::core {

std::string DirWithSep(std::string_view p)
{
    std::string s(p);
    if (s.empty() || s.back() != '/')
        s += '/';
    return s;
}

// Takes off one "/" at most: "/work/" gives "/work", and the root "/" gives an empty string.
std::string DirWithoutSep(std::string_view p)
{
    std::string s(p);
    if (!s.empty() && s.back() == '/')
        s.pop_back();
    return s;
}

std::string DirPart(std::string_view p)
{
    size_t slash = p.rfind('/');
    if (slash == std::string_view::npos)
        return "./";
    return std::string(p.substr(0, slash + 1));
}

// A bare name gives an empty string here, while lastComponent returns it whole.
std::string FileNamePart(std::string_view p)
{
    size_t slash = p.rfind('/');
    if (slash == std::string_view::npos)
        return {};
    return std::string(p.substr(slash + 1));
}

static std::string_view lastComponent(std::string_view p)
{
    size_t slash = p.rfind('/');
    return slash == std::string_view::npos ? p : p.substr(slash + 1);
}

std::string BaseNamePart(std::string_view p)
{
    std::string_view name = lastComponent(p);
    size_t dot = name.rfind('.');
    return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

std::string ExtPart(std::string_view p)
{
    size_t dot = p.rfind('.');
    size_t slash = p.rfind('/');
    // A dot before the last "/" belongs to a directory: in "/a.b/noext" the dot is at 2 and the
    // slash at 4, so there is no extension.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return {};
    return std::string(p.substr(dot));
}

std::string ResultBaseName(std::string_view p)
{
    std::string name(lastComponent(p));
    for (char &c : name)
        if (c == '.')
            c = '_';
    return name;
}

bool IsDirectory(const std::string &p)
{
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool sameFile(const std::string &a, const std::string &b)
{
    struct stat sa, sb;
    return !a.empty() && !b.empty() && ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool samePath(const std::string &a, const std::string &b)
{
    namespace fs = std::filesystem;
    // The spelling test lets two paths match before either exists; sameFile needs both on disk.
    return fs::path(a).lexically_normal() == fs::path(b).lexically_normal() || sameFile(a, b);
}

bool PathExists(const std::string &p)
{
    const std::string t = trimSpaces(p);
    if (t.empty())
        return false;
    if (t.back() == '/')
        return IsDirectory(t);
    // A file the process may not read counts as absent.
    return ::access(t.c_str(), R_OK) == 0;
}

std::string expandPattern(std::string_view pattern, std::string_view token)
{
    std::string out;
    out.reserve(pattern.size() + token.size());
    for (char c : pattern) {
        if (c == '*')
            out.append(token);
        else
            out.push_back(c);
    }
    return out;
}

bool removeOutputFile(const std::string &p)
{
    // lstat looks at a link itself; stat would follow it and let a link to a regular file be
    // unlinked.
    struct stat st;
    if (::lstat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    return ::unlink(p.c_str()) == 0;
}

} // namespace dorvan::core
