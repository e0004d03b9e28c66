#include "DirWalk.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace dorvan::dircompare {

namespace {

struct Listed
{
    std::string name;
    bool isDirectory;
    std::int64_t size;
    std::time_t mtime;
};

struct DirId
{
    dev_t dev;
    ino_t ino;
};

class Walker
{
public:
    Walker(const std::string &root, WalkVisitor &visitor) : m_root(root), m_visitor(visitor) {}

    WalkError run()
    {
        walk("/");
        return m_error;
    }

private:
    std::string fullPath(const std::string &relativeDir) const
    {
        return m_root + relativeDir.substr(1);
    }

    bool fail(std::string path, int error)
    {
        m_error.path = std::move(path);
        m_error.error = error;
        return false;
    }

    bool onWalkPath(const struct stat &st) const
    {
        for (const DirId &id : m_path)
            if (id.dev == st.st_dev && id.ino == st.st_ino)
                return true;
        return false;
    }

    // Reads the listing of a directory with every entry's status. Sets
    // `cycle` when the directory is already on the walk path.
    bool list(const std::string &path, std::vector<Listed> &entries, bool &cycle)
    {
        int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return fail(path, errno);
        struct stat self;
        if (::fstat(fd, &self) != 0) {
            int err = errno;
            ::close(fd);
            return fail(path, err);
        }
        cycle = onWalkPath(self);
        if (cycle) {
            ::close(fd);
            return true;
        }
        m_path.push_back({self.st_dev, self.st_ino});
        DIR *dir = ::fdopendir(fd);
        if (dir == nullptr) {
            int err = errno;
            ::close(fd);
            return fail(path, err);
        }
        bool ok = readEntries(dir, fd, path, entries);
        ::closedir(dir);
        return ok;
    }

    bool readEntries(DIR *dir, int fd, const std::string &path, std::vector<Listed> &entries)
    {
        for (;;) {
            errno = 0;
            struct dirent *d = ::readdir(dir);
            if (d == nullptr) {
                if (errno != 0)
                    return fail(path, errno);
                return true;
            }
            const char *name = d->d_name;
            if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
                continue;
            struct stat st;
            if (::fstatat(fd, name, &st, 0) != 0) {
                int err = errno;
                // A link that leads nowhere stands for itself.
                if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode))
                    return fail(path + name, err);
            }
            entries.push_back({name, S_ISDIR(st.st_mode), static_cast<std::int64_t>(st.st_size),
                               st.st_mtim.tv_sec});
        }
    }

    bool walk(const std::string &relativeDir)
    {
        if (!m_visitor.enterDirectory(relativeDir))
            return true;
        std::vector<Listed> entries;
        bool cycle = false;
        if (!list(fullPath(relativeDir), entries, cycle))
            return false;
        if (cycle)
            return true;
        for (const Listed &e : entries) {
            if (e.isDirectory) {
                if (!walk(relativeDir + e.name + "/"))
                    return false;
                continue;
            }
            m_visitor.file(relativeDir, WalkFile{e.name, e.size, e.mtime});
        }
        m_path.pop_back();
        m_visitor.leaveDirectory(relativeDir);
        return true;
    }

    const std::string &m_root;
    WalkVisitor &m_visitor;
    std::vector<DirId> m_path;
    WalkError m_error;
};

} // namespace

WalkError walkTree(const std::string &root, WalkVisitor &visitor)
{
    return Walker(root, visitor).run();
}

} // namespace dorvan::dircompare
