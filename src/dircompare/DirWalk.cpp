#include "DirWalk.h"

#include "core/Cores.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <unordered_set>
#include <utility>
#include <vector>

namespace dorvan::dircompare {

namespace {

struct DirKey
{
    dev_t dev = 0;
    ino_t ino = 0;
    bool operator==(const DirKey &o) const { return dev == o.dev && ino == o.ino; }
};

struct DirKeyHash
{
    size_t operator()(const DirKey &k) const
    {
        return std::hash<std::uint64_t>()(static_cast<std::uint64_t>(k.ino) *
                                              0x9E3779B97F4A7C15ULL ^
                                          static_cast<std::uint64_t>(k.dev));
    }
};

using DirKeySet = std::unordered_set<DirKey, DirKeyHash>;

DirKey keyOf(const struct stat &st)
{
    return {st.st_dev, st.st_ino};
}

// Climbs from the directory open as cur (taken over and closed) through
// "..", handing stop the key of each directory met whose key differs from
// the one before it (from, at first), until stop answers true or the top
// is reached (where ".." is the directory itself). True when stop did.
template <typename Stop> bool climbParents(int cur, DirKey from, Stop stop)
{
    struct stat st;
    bool stopped = false;
    while (cur >= 0 && ::fstat(cur, &st) == 0 && !(keyOf(st) == from)) {
        from = keyOf(st);
        if (stop(from)) {
            stopped = true;
            break;
        }
        int up = ::openat(cur, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(cur);
        cur = up;
    }
    if (cur >= 0)
        ::close(cur);
    return stopped;
}

struct Node;

// One entry of a listing: a file, or a directory (dir set) with the entry's
// own status, which is what the walk writes when it lists the entry as a link.
struct Listed
{
    std::uint32_t nameAt; // in the directory's names
    std::uint32_t nameSize;
    std::int64_t size;
    std::time_t mtime;
    Node *dir = nullptr;
};

// A directory of the walk. Idle: known, nobody asked for it; Queued: on the
// pool's stack; Listing: being read; Done: entries (or error) final.
enum class State { Idle, Queued, Listing, Done };

struct Node
{
    std::string_view nameOf(const Listed &e) const { return {names.data() + e.nameAt, e.nameSize}; }

    Node *parent = nullptr;
    std::string name;
    DirKey key;
    bool viaLink = false;    // reached through a symbolic link
    bool insideTree = false; // a link to the walked tree's own directory or one it lies in
    bool counted = false;    // its parent keeps a descriptor open until it is opened
    bool dropped = false;    // skipped while a thread was listing it
    State state = State::Idle;
    std::vector<Listed> entries;
    std::string names;                // the entries' names, each followed by a NUL
    std::unique_ptr<WalkError> error; // set when it could not be read
    // The open directory kept for openat of the children, the threads
    // using it right now, and the counted children not yet opened.
    int fd = -1;
    int fdUsers = 0;
    int unopened = 0;
    bool pinned = false; // the walked directory itself: open to the end
};

std::unique_ptr<WalkError> failure(std::string path, int error)
{
    return std::make_unique<WalkError>(WalkError{std::move(path), error});
}

// The walk's directories, in blocks that never move: a tree of 60,000
// directories keeps every one of them to the end of the walk.
class NodeStore
{
public:
    Node &emplace_back()
    {
        if (m_used == kBlock) {
            m_blocks.push_back(std::make_unique<Node[]>(kBlock));
            m_used = 0;
        }
        return m_blocks.back()[m_used++];
    }

    template <typename F> void forEach(F f)
    {
        for (size_t b = 0; b < m_blocks.size(); ++b)
            for (size_t i = 0, n = b + 1 < m_blocks.size() ? kBlock : m_used; i < n; ++i)
                f(m_blocks[b][i]);
    }

private:
    static constexpr size_t kBlock = 256;
    std::vector<std::unique_ptr<Node[]>> m_blocks;
    size_t m_used = kBlock;
};

// A directory found while listing its parent, made into a Node on publishing.
struct Found
{
    size_t entry;
    DirKey key;
    bool viaLink;
    bool insideTree;
};

class Walker
{
public:
    Walker(const std::string &root, WalkVisitor &visitor, const WalkOptions &options)
        : m_root(root), m_visitor(visitor), m_maxAhead(std::max<size_t>(options.maxAhead, 1)),
          m_skip(options.skipFile), m_skipKey{options.skipDevice, options.skipInode}
    {
        int threads = options.threads;
        if (threads <= 0)
            threads = std::min(6, core::usableCores());
        m_workerCount = threads - 1;
        struct rlimit limit;
        rlim_t soft = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 ? limit.rlim_cur : 1024;
        m_fdBudget = static_cast<int>(std::clamp<rlim_t>(soft / 4, 8, 512));
    }

    ~Walker()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_cancel = true;
        }
        m_workCv.notify_all();
        for (std::thread &t : m_workers)
            t.join();
        m_nodes.forEach([](Node &n) {
            if (n.fd >= 0)
                ::close(n.fd);
        });
    }

    Walker(const Walker &) = delete;
    Walker &operator=(const Walker &) = delete;

    WalkError run()
    {
        std::string relativeDir = "/";
        if (!m_visitor.enterDirectory(relativeDir))
            return {};
        Node *root = &m_nodes.emplace_back();
        root->pinned = true;
        root->state = State::Listing;
        if (!openRoot(*root))
            return *root->error;
        for (int i = 0; i < m_workerCount; ++i)
            m_workers.emplace_back([this] { workerLoop(); });
        list(*root);
        if (root->error)
            return *root->error;
        deliver(root, relativeDir);
        return m_error;
    }

private:
    bool openRoot(Node &root)
    {
        int fd = ::open(m_root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        struct stat st;
        if (fd < 0 || ::fstat(fd, &st) != 0) {
            root.error = failure(m_root, errno);
            if (fd >= 0)
                ::close(fd);
            return false;
        }
        root.key = keyOf(st);
        root.fd = fd;
        m_rootKey = root.key;
        // The walked directory and every directory above it: a link to one
        // of them holds the tree itself.
        m_rootAndAbove.insert(root.key);
        climbParents(::openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC), root.key,
                     [this](const DirKey &k) {
                         m_rootAndAbove.insert(k);
                         return false;
                     });
        return true;
    }

    // The path of a directory for messages; ends in "/".
    std::string pathOf(const Node &n) const
    {
        std::vector<const Node *> chain;
        for (const Node *p = &n; p->parent != nullptr; p = p->parent)
            chain.push_back(p);
        std::string path = m_root;
        for (size_t i = chain.size(); i-- > 0;)
            path += chain[i]->name + "/";
        return path;
    }

    // Under m_mutex.
    void maybeClose(Node &n)
    {
        if (n.fd < 0 || n.pinned || n.unopened > 0 || n.fdUsers > 0)
            return;
        ::close(n.fd);
        n.fd = -1;
        --m_keptFds;
    }

    // Opens a directory below the nearest ancestor that is still open, one
    // component at a time. Returns the descriptor, or -1 with n.error set.
    int openNode(Node &n)
    {
        if (n.parent == nullptr) {
            int fd = n.fd;
            n.fd = -1;
            return fd;
        }
        std::vector<Node *> chain;
        Node *open = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            chain.push_back(&n);
            open = n.parent;
            while (open->fd < 0) {
                chain.push_back(open);
                open = open->parent;
            }
            ++open->fdUsers;
        }
        int cur = open->fd;
        bool owned = false;
        int err = 0;
        for (size_t i = chain.size(); i-- > 0;) {
            const Node &c = *chain[i];
            int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (c.viaLink ? 0 : O_NOFOLLOW);
            int next = ::openat(cur, c.name.c_str(), flags);
            err = errno;
            if (owned)
                ::close(cur);
            cur = next;
            owned = true;
            if (cur < 0)
                break;
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            --open->fdUsers;
            maybeClose(*open);
            if (n.counted) {
                n.counted = false;
                --n.parent->unopened;
                maybeClose(*n.parent);
            }
        }
        if (cur < 0)
            n.error = failure(pathOf(n), err);
        return cur;
    }

    // Whether a link's target directory (opened as fd) is the walked
    // directory, lies inside it or holds it: found by going up through "..".
    bool insideTree(int fd) const
    {
        struct stat st;
        if (::fstat(fd, &st) != 0)
            return false;
        DirKey previous = keyOf(st);
        if (m_rootAndAbove.count(previous) != 0)
            return true;
        return climbParents(::openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC), previous,
                            [this](const DirKey &k) { return k == m_rootKey; });
    }

    bool targetInsideTree(int dirFd, const char *name) const
    {
        int fd = ::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return false;
        bool inside = insideTree(fd);
        ::close(fd);
        return inside;
    }

    // Reads one listing with every entry's status, in the order the file
    // system gives; false with n.error set when the directory or an entry's
    // status cannot be read.
    bool readEntries(int fd, Node &n, std::vector<Found> &found)
    {
        // One buffer per thread, kept from directory to directory.
        static thread_local std::vector<char> buffer(1 << 16);
        for (;;) {
            ssize_t got = ::getdents64(fd, buffer.data(), buffer.size());
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                n.error = failure(pathOf(n), errno);
                return false;
            }
            if (got == 0)
                return true;
            for (ssize_t at = 0; at < got;) {
                const auto *d = reinterpret_cast<const struct dirent64 *>(buffer.data() + at);
                at += d->d_reclen;
                if (!readEntry(fd, d->d_name, n, found))
                    return false;
            }
        }
    }

    bool readEntry(int fd, const char *name, Node &n, std::vector<Found> &found)
    {
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            return true;
        struct stat st;
        if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            n.error = failure(pathOf(n) + name, errno);
            return false;
        }
        if (m_skip && st.st_dev == m_skipKey.dev && st.st_ino == m_skipKey.ino &&
            S_ISREG(st.st_mode))
            return true;
        const size_t nameSize = std::strlen(name);
        Listed &e = n.entries.emplace_back();
        e.nameAt = static_cast<std::uint32_t>(n.names.size());
        e.nameSize = static_cast<std::uint32_t>(nameSize);
        n.names.append(name, nameSize + 1);
        e.size = static_cast<std::int64_t>(st.st_size);
        e.mtime = st.st_mtim.tv_sec;
        if (S_ISDIR(st.st_mode)) {
            found.push_back({n.entries.size() - 1, keyOf(st), false, false});
            return true;
        }
        if (!S_ISLNK(st.st_mode))
            return true;
        struct stat target;
        if (::fstatat(fd, name, &target, 0) != 0)
            return true; // a link that leads nowhere stands for itself
        if (S_ISDIR(target.st_mode)) {
            found.push_back(
                {n.entries.size() - 1, keyOf(target), true, targetInsideTree(fd, name)});
            return true;
        }
        e.size = static_cast<std::int64_t>(target.st_size);
        e.mtime = target.st_mtim.tv_sec;
        return true;
    }

    // Lists n (claimed by this thread: state Listing) and publishes the
    // result. Subdirectories are queued for the pool, the first one on top.
    void list(Node &n)
    {
        std::vector<Found> found;
        int fd = openNode(n);
        if (fd >= 0 && !readEntries(fd, n, found)) {
            ::close(fd);
            fd = -1;
        }
        if (n.error) {
            n.entries.clear();
            n.names.clear();
            found.clear();
        }
        publish(n, fd, found);
    }

    // fd: the open directory, kept for its children or closed here.
    void publish(Node &n, int fd, const std::vector<Found> &found)
    {
        size_t queued = 0;
        bool awaited = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (n.dropped) {
                if (fd >= 0)
                    ::close(fd);
                n.entries.clear();
                n.names.clear();
                n.state = State::Done;
                return;
            }
            int counted = 0;
            std::vector<Node *> ahead;
            for (const Found &f : found) {
                Node &c = m_nodes.emplace_back();
                c.parent = &n;
                c.name = n.nameOf(n.entries[f.entry]);
                c.key = f.key;
                c.viaLink = f.viaLink;
                c.insideTree = f.insideTree;
                n.entries[f.entry].dir = &c;
                // Real subdirectories are read ahead, each (device, inode)
                // once; links wait until the walk decides to follow them.
                if (f.viaLink || (m_workerCount > 0 && !m_claimed.insert(f.key).second))
                    continue;
                c.counted = true;
                ++counted;
                ahead.push_back(&c);
            }
            if (fd >= 0 && (n.pinned || (counted > 0 && m_keptFds < m_fdBudget))) {
                n.fd = fd;
                n.unopened = counted;
                if (!n.pinned)
                    ++m_keptFds;
                fd = -1;
            } else {
                for (Node *c : ahead)
                    c->counted = false;
            }
            if (m_workerCount > 0) {
                for (size_t i = ahead.size(); i-- > 0;) {
                    ahead[i]->state = State::Queued;
                    m_stack.push_back(ahead[i]);
                }
                queued = ahead.size();
            }
            m_ahead += n.entries.size();
            n.state = State::Done;
            awaited = m_awaited == &n;
        }
        if (fd >= 0)
            ::close(fd);
        // Wake only what can go on: one thread per queued directory, and the
        // walk when it waits for this one.
        for (size_t i = 0; i < queued && i < static_cast<size_t>(m_workerCount); ++i)
            m_workCv.notify_one();
        if (awaited)
            m_doneCv.notify_one();
    }

    void workerLoop()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_workCv.wait(lock,
                          [&] { return m_cancel || (!m_stack.empty() && m_ahead < m_maxAhead); });
            if (m_cancel)
                return;
            Node *n = m_stack.back();
            m_stack.pop_back();
            if (n->state != State::Queued)
                continue;
            n->state = State::Listing;
            lock.unlock();
            list(*n);
            lock.lock();
        }
    }

    // The listing of n, read here when no thread has begun it. False when it
    // could not be read.
    bool obtain(Node &n)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (n.state == State::Idle || n.state == State::Queued) {
            n.state = State::Listing;
            lock.unlock();
            list(n);
            lock.lock();
        }
        m_awaited = &n;
        m_doneCv.wait(lock, [&] { return n.state == State::Done; });
        m_awaited = nullptr;
        return !n.error;
    }

    // The walk is done with n: its entries no longer count against the
    // read-ahead bound.
    void release(Node &n)
    {
        std::vector<Listed> entries;
        std::string names;
        bool wake = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            wake = m_ahead >= m_maxAhead && m_ahead - n.entries.size() < m_maxAhead &&
                   !m_stack.empty();
            m_ahead -= n.entries.size();
            entries.swap(n.entries);
            names.swap(n.names);
        }
        if (wake)
            m_workCv.notify_all();
    }

    // A subtree the walk skips: what was read of it is let go, and what is
    // not read yet will not be.
    void discard(Node &start)
    {
        // Freed after the lock is let go.
        std::vector<std::vector<Listed>> freedEntries;
        std::vector<std::string> freedNames;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            std::vector<Node *> todo = {&start};
            while (!todo.empty()) {
                Node &x = *todo.back();
                todo.pop_back();
                if (x.state == State::Idle || x.state == State::Queued) {
                    x.state = State::Done;
                    if (x.counted) {
                        x.counted = false;
                        --x.parent->unopened;
                        maybeClose(*x.parent);
                    }
                    continue;
                }
                if (x.state == State::Listing) {
                    x.dropped = true;
                    continue;
                }
                m_ahead -= x.entries.size();
                for (const Listed &e : x.entries)
                    if (e.dir != nullptr)
                        todo.push_back(e.dir);
                freedEntries.push_back(std::move(x.entries));
                freedNames.push_back(std::move(x.names));
                x.entries.clear();
                x.names.clear();
            }
        }
        m_workCv.notify_all();
    }

    // Hands the entries to the visitor in pre-order. relativeDir always
    // holds the directory of the frame on top.
    void deliver(Node *root, std::string &relativeDir)
    {
        struct Frame
        {
            Node *node;
            size_t next;
            size_t dirLength;
        };
        DirKeySet walked = {root->key};
        std::vector<Frame> frames = {{root, 0, relativeDir.size()}};
        while (!frames.empty()) {
            Frame &f = frames.back();
            Node &n = *f.node;
            if (f.next == n.entries.size()) {
                m_visitor.leaveDirectory(relativeDir);
                release(n);
                frames.pop_back();
                if (!frames.empty())
                    relativeDir.resize(frames.back().dirLength);
                continue;
            }
            const Listed &e = n.entries[f.next++];
            Node *c = e.dir;
            if (c == nullptr || c->insideTree || !walked.insert(c->key).second) {
                if (c != nullptr)
                    discard(*c);
                m_visitor.file(relativeDir, WalkFile{n.nameOf(e), e.size, e.mtime});
                continue;
            }
            size_t parentLength = relativeDir.size();
            relativeDir += n.nameOf(e);
            relativeDir += '/';
            if (!m_visitor.enterDirectory(relativeDir)) {
                discard(*c);
                relativeDir.resize(parentLength);
                continue;
            }
            if (!obtain(*c)) {
                m_error = *c->error;
                return;
            }
            frames.push_back({c, 0, relativeDir.size()});
        }
    }

    const std::string &m_root;
    WalkVisitor &m_visitor;
    const size_t m_maxAhead;
    const bool m_skip;
    const DirKey m_skipKey;
    int m_workerCount = 0;
    int m_fdBudget = 0;
    DirKey m_rootKey;
    DirKeySet m_rootAndAbove;
    WalkError m_error;

    // Everything below is shared with the pool, under m_mutex.
    std::mutex m_mutex;
    std::condition_variable m_workCv;
    std::condition_variable m_doneCv;
    NodeStore m_nodes;
    std::vector<Node *> m_stack;
    DirKeySet m_claimed;
    size_t m_ahead = 0;
    Node *m_awaited = nullptr; // the directory the walk waits for
    int m_keptFds = 0;
    bool m_cancel = false;
    std::vector<std::thread> m_workers;
};

} // namespace

bool fileInsideTree(const std::string &path, const std::string &dir)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::stat(dir.c_str(), &st) != 0)
        return false;
    const DirKey tree = keyOf(st);
    char *real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr)
        return false;
    std::string parent(real);
    std::free(real);
    parent.erase(parent.rfind('/') + 1);
    return climbParents(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), DirKey{},
                        [&tree](const DirKey &k) { return k == tree; });
}

std::string firstLine(const std::string &path, size_t limit)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return {};
    std::string line(limit, '\0');
    ssize_t n = ::read(fd, line.data(), limit);
    ::close(fd);
    line.resize(n > 0 ? static_cast<size_t>(n) : 0);
    size_t end = line.find("\r\n");
    line.resize(end == std::string::npos ? line.size() : end);
    return line;
}

void skipOpenFile(WalkOptions &options, int fd)
{
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return;
    options.skipFile = true;
    options.skipDevice = st.st_dev;
    options.skipInode = st.st_ino;
}

WalkError walkTree(const std::string &root, WalkVisitor &visitor, const WalkOptions &options)
{
    return Walker(root, visitor, options).run();
}

} // namespace dorvan::dircompare
