/*
 * Turns the desktop entries of a folder into menu items, builds the argument vector that runs one
 * of them with a file, and copies a file into another directory. The entry text is decoded in
 * stages: value escapes when the entry is read, then quotes when the arguments are built, and last
 * the field codes, so a file name put in is never split or unescaped. The copy fills a temporary
 * file and renames it over the target as its last step. The functions share no state; failures
 * come back as empty results, or as a CopyOutcome holding the system's reason.
 */
#include "FileOps.h"

#include "PaneList.h"

#include "core/Paths.h"
#include "core/Text.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace dorvan::jobs {

namespace {

// Decodes the escapes of a desktop entry value: \s \n \t \r \\.
std::string decodeValue(std::string_view v)
{
    std::string out;
    out.reserve(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] != '\\' || i + 1 == v.size()) {
            out.push_back(v[i]);
            continue;
        }
        switch (char c = v[++i]) {
        case 's':
            out.push_back(' ');
            break;
        case 'n':
            out.push_back('\n');
            break;
        case 't':
            out.push_back('\t');
            break;
        case 'r':
            out.push_back('\r');
            break;
        case '\\':
            out.push_back('\\');
            break;
        // An unknown escape keeps its backslash, because splitExec has its own escapes to decode:
        // \$ must reach it as \$. A dollar sign written as "\\$x" in the entry becomes "\$x" here
        // and $x there.
        default:
            out.push_back('\\');
            out.push_back(c);
            break;
        }
    }
    return out;
}

// The defaults also stand for a file that could not be opened: its empty type makes
// listSendToItems pass over it.
struct DesktopEntry
{
    std::string type, exec, tryExec, name;
    bool hidden = false, terminal = false;
};

// Reads the keys of the "[Desktop Entry]" group; localized keys
// ("Name[ja]") are left aside.
DesktopEntry readDesktopEntry(const std::string &path)
{
    DesktopEntry e;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    bool inGroup = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        if (line[0] == '[') {
            // Each group header sets this anew, so an Exec in a later group such as [Desktop
            // Action new] cannot overwrite the main one.
            inGroup = line == "[Desktop Entry]";
            continue;
        }
        size_t eq = line.find('=');
        if (!inGroup || eq == std::string::npos)
            continue;
        std::string key = core::trimSpaces(line.substr(0, eq));
        // Trimming comes before decoding, so a space written as \s at either end of the value
        // survives.
        std::string value = decodeValue(core::trimSpaces(line.substr(eq + 1)));
        if (key == "Type")
            e.type = value;
        else if (key == "Exec")
            e.exec = value;
        else if (key == "TryExec")
            e.tryExec = value;
        else if (key == "Name")
            e.name = value;
        else if (key == "Hidden")
            e.hidden = value == "true";
        else if (key == "Terminal")
            e.terminal = value == "true";
    }
    return e;
}

bool endsWithDesktop(const std::string &name)
{
    static constexpr std::string_view suffix = ".desktop";
    // The strict comparison refuses a file named just ".desktop", which would give an empty
    // caption.
    return name.size() > suffix.size() &&
           core::equalsIgnoreAsciiCase(std::string_view(name).substr(name.size() - suffix.size()),
                                       suffix);
}

bool isFloppyEntry(const std::string &name)
{
    return name.find("3.5") != std::string::npos || name.find("ｲﾝﾁ") != std::string::npos;
}

// Splits an Exec value at unquoted spaces; inside double quotes a backslash
// escapes ", `, $ and \. False on an unclosed quote.
bool splitExec(std::string_view exec, std::vector<std::string> &args, std::vector<bool> &quoted)
{
    std::string cur;
    // wasQuoted covers the whole argument once any part of it was quoted: a"b c"%f gives the
    // single argument ab c%f, marked as quoted. inArg is separate from cur being empty, so that ""
    // still yields an empty argument.
    bool inArg = false, inQuote = false, wasQuoted = false;
    for (size_t i = 0; i < exec.size(); ++i) {
        char c = exec[i];
        if (inQuote) {
            if (c == '"') {
                inQuote = false;
            } else if (c == '\\' && i + 1 < exec.size() && std::strchr("\"`$\\", exec[i + 1])) {
                cur.push_back(exec[++i]);
            } else {
                cur.push_back(c);
            }
            continue;
        }
        if (c == ' ' || c == '\t') {
            if (inArg) {
                args.push_back(cur);
                quoted.push_back(wasQuoted);
                cur.clear();
                inArg = wasQuoted = false;
            }
            continue;
        }
        inArg = true;
        if (c == '"') {
            inQuote = wasQuoted = true;
            continue;
        }
        cur.push_back(c);
    }
    if (inQuote)
        return false;
    if (inArg) {
        args.push_back(cur);
        quoted.push_back(wasQuoted);
    }
    return true;
}

// Puts the field codes of one unquoted argument in place. Sets usedFile
// when a file code was met.
std::string expandFieldCodes(const std::string &arg, const SendToItem &item,
                             const std::string &file, bool &usedFile)
{
    std::string out;
    for (size_t i = 0; i < arg.size(); ++i) {
        // A lone % at the end of the argument has no code after it and is kept as it is.
        if (arg[i] != '%' || i + 1 == arg.size()) {
            out.push_back(arg[i]);
            continue;
        }
        switch (char code = arg[++i]) {
        case 'f':
        case 'F':
        case 'u':
        case 'U':
            // The loop walks arg and not out, so a % inside the file name is not expanded in turn.
            out += file;
            usedFile = true;
            break;
        case '%':
            out.push_back('%');
            break;
        case 'c':
            out += item.name;
            break;
        case 'k':
            out += item.path;
            break;
        default:
            (void)code;
            break; // %i, %d, %D, %n, %N, %v, %m: nothing
        }
    }
    return out;
}

bool isExecutableFile(const std::string &path)
{
    struct stat st;
    // The regular-file test is needed because access with X_OK also succeeds on a directory that
    // may be searched.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

} // namespace

std::string findProgram(const std::string &program)
{
    if (program.empty())
        return {};
    if (program.find('/') != std::string::npos)
        return isExecutableFile(program) ? program : std::string();
    const char *pathEnv = std::getenv("PATH");
    std::string_view rest = pathEnv ? pathEnv : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        size_t colon = rest.find(':');
        // With no colon left, substr takes the whole remainder. An empty element, as in
        // "/bin::/usr/bin", means the current directory.
        std::string dir(rest.substr(0, colon));
        std::string candidate = core::DirWithSep(dir.empty() ? "." : dir) + program;
        if (isExecutableFile(candidate))
            return candidate;
        if (colon == std::string_view::npos)
            return {};
        rest.remove_prefix(colon + 1);
    }
}

std::vector<SendToItem> listSendToItems(const std::string &folder)
{
    std::vector<SendToItem> items;
    DIR *dir = ::opendir(folder.c_str());
    if (!dir)
        return items;
    while (dirent *d = ::readdir(dir)) {
        std::string name = d->d_name;
        if (!endsWithDesktop(name) || isFloppyEntry(name))
            continue;
        std::string path = core::DirWithSep(folder) + name;
        struct stat st;
        if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        DesktopEntry e = readDesktopEntry(path);
        if (e.type != "Application" || e.exec.empty() || e.hidden || e.terminal)
            continue;
        // A TryExec program that cannot be found marks an application that is not installed.
        if (!e.tryExec.empty() && findProgram(e.tryExec).empty())
            continue;
        // The 8 is the length of ".desktop", which endsWithDesktop has already checked.
        items.push_back({name.substr(0, name.size() - 8), path, e.exec, e.name});
    }
    ::closedir(dir);
    std::stable_sort(items.begin(), items.end(), [](const SendToItem &a, const SendToItem &b) {
        return paneNameBefore(a.caption, b.caption);
    });
    return items;
}

std::optional<std::vector<std::string>> execArguments(const SendToItem &item,
                                                      const std::string &file)
{
    std::vector<std::string> raw;
    std::vector<bool> quoted;
    // raw and quoted run in parallel: quoted[i] tells whether raw[i] held a quoted part.
    if (!splitExec(item.exec, raw, quoted))
        return std::nullopt;
    std::vector<std::string> args;
    bool usedFile = false;
    for (size_t i = 0; i < raw.size(); ++i) {
        // A quoted argument is taken literally; field codes stand outside quotes.
        if (quoted[i]) {
            args.push_back(raw[i]);
            continue;
        }
        bool hadCode = raw[i].find('%') != std::string::npos;
        std::string expanded = expandFieldCodes(raw[i], item, file, usedFile);
        if (hadCode && expanded.empty())
            continue; // "%i" and the like leave no empty argument behind
        args.push_back(std::move(expanded));
    }
    if (args.empty())
        return std::nullopt;
    // A quoted "%f" stays literal and does not set usedFile, so the file is still appended after
    // it.
    if (!usedFile)
        args.push_back(file);
    return args;
}

namespace {

CopyOutcome failed(CopyOutcome out, int err)
{
    out.result = CopyResult::Failed;
    out.error = std::strerror(err);
    return out;
}

// Writes all of data from in to out; false with errno set on failure.
bool copyBytes(int in, int out)
{
    char buf[1 << 16];
    while (true) {
        ssize_t n = ::read(in, buf, sizeof buf);
        if (n == 0)
            return true;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // write may take fewer bytes than asked: if 4096 of 65536 go out, the next round starts at
        // buf + 4096 with 61440 left.
        for (ssize_t done = 0; done < n;) {
            ssize_t w = ::write(out, buf + done, static_cast<size_t>(n - done));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            done += w;
        }
    }
}

} // namespace

CopyOutcome copyIntoDirectory(const std::string &source, const std::string &targetDir)
{
    CopyOutcome out;
    out.target = core::DirWithSep(targetDir) + core::FileNamePart(source);
    struct stat st;
    if (::stat(source.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        out.result = CopyResult::SourceMissing;
        return out;
    }
    // Must precede the copy, since a link or another spelling of the path can make both names the
    // same file.
    if (core::sameFile(source, out.target)) {
        out.result = CopyResult::SameFile;
        return out;
    }
    int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return failed(out, errno);
    // The temporary file lies in the target directory because rename works only within one file
    // system. mkostemp writes the chosen name over the X's in temp, which the later rename and
    // unlink rely on.
    std::string temp = core::DirWithSep(targetDir) + "." + core::FileNamePart(source) + ".XXXXXX";
    int tmp = ::mkostemp(temp.data(), O_CLOEXEC);
    if (tmp < 0) {
        // errno is saved first, as close may overwrite it.
        int err = errno;
        ::close(in);
        return failed(out, err);
    }
    bool ok = copyBytes(in, tmp);
    int err = ok ? 0 : errno;
    ::close(in);
    // mkostemp creates the file with mode 0600, so the source's bits must be set explicitly; the
    // mask drops the file type from st_mode.
    if (ok && ::fchmod(tmp, st.st_mode & 07777) != 0) {
        ok = false;
        err = errno;
    }
    // The times are set after the last write, which would otherwise move the modification time to
    // now.
    const timespec times[2] = {st.st_atim, st.st_mtim};
    if (ok && ::futimens(tmp, times) != 0) {
        ok = false;
        err = errno;
    }
    // close can report a write error that was held back until then. It runs even after a failure,
    // but then the earlier err is kept.
    if (::close(tmp) != 0 && ok) {
        ok = false;
        err = errno;
    }
    // Reached only with complete contents, mode and times; until this succeeds an existing target
    // is untouched.
    if (ok && ::rename(temp.c_str(), out.target.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return failed(out, err);
    }
    out.result = CopyResult::Copied;
    return out;
}

} // namespace dorvan::jobs
