#include "FileBytes.h"

#include "TextIO.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dorvan::charset {

bool readFileBytes(const std::string &path, std::string &out, std::string &error, size_t maxBytes)
{
    out.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = describeError(errno);
        return false;
    }
    struct stat st
    {
    };
    size_t expected = 0;
    if (::fstat(fd, &st) == 0 && st.st_size > 0)
        expected = static_cast<size_t>(st.st_size);
    // The size is a hint: a file that grows or shrinks meanwhile is read to
    // its end all the same.
    out.resize(std::min(maxBytes, expected + 1));
    size_t used = 0;
    for (;;) {
        if (used == out.size()) {
            if (used >= maxBytes)
                break;
            out.resize(std::min(maxBytes, std::max<size_t>(used * 2, 4096)));
        }
        ssize_t n = ::read(fd, out.data() + used, out.size() - used);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = describeError(errno);
            ::close(fd);
            out.clear();
            return false;
        }
        if (n == 0)
            break;
        used += static_cast<size_t>(n);
    }
    ::close(fd);
    out.resize(used);
    return true;
}

} // namespace dorvan::charset
