#include "WholeFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace dorvan::settings {

namespace {

std::string reason(int err)
{
    return std::strerror(err);
}

// Writes every byte, retrying short writes and interrupted calls.
bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

std::string limitText(size_t limit)
{
    return limit % (1 << 20) == 0 ? std::to_string(limit >> 20) + " MB"
                                  : std::to_string(limit) + " bytes";
}

// Reads at most limit + 1 bytes, so that a file that grows while it is read
// is still found too large. 0, or the errno of the read that failed.
int readUpTo(int fd, size_t limit, std::string &text)
{
    char buffer[1 << 16];
    while (text.size() <= limit) {
        const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, limit + 1 - text.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            break;
        text.append(buffer, static_cast<size_t>(n));
    }
    return 0;
}

} // namespace

std::string readOwnFile(const std::string &path, size_t limit, std::string &text)
{
    text.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? std::string() : reason(errno);
    std::string problem;
    struct stat st;
    if (::fstat(fd, &st) != 0)
        problem = reason(errno);
    else if (!S_ISREG(st.st_mode))
        problem = "not a regular file";
    else if (static_cast<unsigned long long>(st.st_size) > limit)
        problem = "larger than " + limitText(limit);
    else if (const int err = readUpTo(fd, limit, text); err != 0)
        problem = reason(err);
    else if (text.size() > limit)
        problem = "larger than " + limitText(limit);
    ::close(fd);
    if (!problem.empty())
        text.clear();
    return problem;
}

std::string replaceWholeFile(const std::string &given, std::string_view bytes)
{
    // A link (a settings file kept with the user's other dotfiles) keeps
    // pointing at the file it names: that file is the one replaced.
    std::error_code ec;
    std::string path = given;
    if (std::filesystem::is_symlink(given, ec)) {
        std::filesystem::path resolved = std::filesystem::weakly_canonical(given, ec);
        if (!ec)
            path = resolved.string();
    }
    std::filesystem::path target(path);
    if (target.has_parent_path())
        std::filesystem::create_directories(target.parent_path(), ec);
    std::string temp = path + ".XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return reason(errno);
    // A replaced file keeps the permissions a new file would get (mkstemp
    // makes 0600), or those of the file it replaces.
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) {
        ::fchmod(fd, st.st_mode & 07777);
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }
    bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
    int err = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return reason(err);
    }
    return {};
}

} // namespace dorvan::settings
