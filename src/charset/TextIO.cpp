#include "TextIO.h"

#include "core/StopSignal.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace dorvan::charset {

std::string describeError(int err)
{
    return std::strerror(err);
}

namespace {

// The buffers of line readers that ended on this thread, kept for the next
// readers: a run over many files takes its 1 MB blocks from here instead of
// having the allocator map and unmap them for every file (which makes the
// threads of a pool wait on each other in the kernel). Their bytes are not
// cleared: a reader never reads bytes it did not fill.
class SpareBuffers
{
public:
    ~SpareBuffers()
    {
        m_count = 0;
        m_ended = true;
    }

    std::unique_ptr<char[]> take(size_t size)
    {
        for (size_t i = m_count; i-- > 0;) {
            if (m_sizes[i] != size)
                continue;
            std::unique_ptr<char[]> found = std::move(m_kept[i]);
            m_kept[i] = std::move(m_kept[m_count - 1]);
            m_sizes[i] = m_sizes[m_count - 1];
            --m_count;
            return found;
        }
        return std::make_unique_for_overwrite<char[]>(size);
    }

    void giveBack(std::unique_ptr<char[]> buffer, size_t size)
    {
        if (m_ended || m_count == kKept || !buffer)
            return; // freed here
        m_kept[m_count] = std::move(buffer);
        m_sizes[m_count] = size;
        ++m_count;
    }

private:
    // A pair holds two readers; a few more cover a job that nests one.
    static constexpr size_t kKept = 4;
    std::unique_ptr<char[]> m_kept[kKept];
    size_t m_sizes[kKept] = {};
    size_t m_count = 0;
    bool m_ended = false; // the thread is ending: keep nothing more
};

thread_local SpareBuffers t_spareBuffers;

} // namespace

LineReader::LineReader(size_t bufferSize)
    : m_buffer(t_spareBuffers.take(bufferSize < 2 ? 2 : bufferSize)),
      m_size(bufferSize < 2 ? 2 : bufferSize)
{}

LineReader::~LineReader()
{
    close();
    t_spareBuffers.giveBack(std::move(m_buffer), m_size);
}

bool LineReader::open(const std::string &path)
{
    close();
    struct stat st;
    m_fd = openRegularFile(path, m_error, &st);
    if (m_fd < 0)
        return false;
    start(st);
    return true;
}

bool LineReader::adopt(int fd)
{
    close();
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        m_error = describeError(errno);
        ::close(fd);
        return false;
    }
    m_fd = fd;
    start(st);
    return true;
}

void LineReader::start(const struct stat &st)
{
    m_openSize = st.st_size;
    m_openTime = st.st_mtime;
    // A file that one read takes whole gains nothing from a longer
    // read-ahead.
    if (st.st_size < 0 || static_cast<std::uint64_t>(st.st_size) >= m_size)
        ::posix_fadvise(m_fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    m_begin = m_end = 0;
    m_lfAt = m_crAt = kUnknown;
    m_eof = false;
    m_skipLf = false;
    m_error.clear();
}

std::uint64_t LineReader::fileSize() const
{
    return m_openSize > 0 ? static_cast<std::uint64_t>(m_openSize) : 0;
}

std::time_t LineReader::modificationTime() const
{
    return m_openTime;
}

void LineReader::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

// The index of the first CR or LF at or after m_begin, or m_end when the
// buffered bytes hold none. Each of the two bytes is searched with memchr
// and its position kept until the reader passes it, so a buffer is scanned
// about once for each, whatever the mix of line ends.
size_t LineReader::findLineEnd()
{
    auto locate = [this](size_t &cached, char byte) {
        if (cached == kUnknown || cached < m_begin) {
            const void *hit = std::memchr(m_buffer.get() + m_begin, byte, m_end - m_begin);
            cached =
                hit ? static_cast<size_t>(static_cast<const char *>(hit) - m_buffer.get()) : m_end;
        }
        return cached;
    };
    return std::min(locate(m_lfAt, '\n'), locate(m_crAt, '\r'));
}

bool LineReader::fill()
{
    m_lfAt = m_crAt = kUnknown;
    if (m_begin > 0) {
        std::memmove(m_buffer.get(), m_buffer.get() + m_begin, m_end - m_begin);
        m_end -= m_begin;
        m_begin = 0;
    }
    while (m_end < m_size) {
        ssize_t n = ::read(m_fd, m_buffer.get() + m_end, m_size - m_end);
        if (n < 0) {
            if (errno == EINTR && core::stopSignal() == 0)
                continue;
            m_error = describeError(errno);
            m_eof = true;
            return false;
        }
        if (n == 0) {
            m_eof = true;
            return false;
        }
        m_end += static_cast<size_t>(n);
        return true;
    }
    return true;
}

bool LineReader::next(std::string_view &line)
{
    if (m_fd < 0)
        return false;
    m_long.clear();
    bool gathering = false;
    for (;;) {
        if (m_begin == m_end && !m_eof)
            fill();
        if (m_skipLf && m_begin < m_end) {
            m_skipLf = false;
            if (m_buffer[m_begin] == '\n')
                ++m_begin;
            continue;
        }
        const char *start = m_buffer.get() + m_begin;
        size_t avail = m_end - m_begin;
        size_t endAt = findLineEnd();
        const char *stop = endAt < m_end ? m_buffer.get() + endAt : nullptr;
        if (stop) {
            size_t len = static_cast<size_t>(stop - start);
            m_begin += len + 1;
            if (*stop == '\r') {
                if (m_begin < m_end) {
                    if (m_buffer[m_begin] == '\n')
                        ++m_begin;
                } else {
                    m_skipLf = true;
                }
            }
            if (gathering) {
                m_long.append(start, len);
                line = m_long;
            } else {
                line = std::string_view(start, len);
            }
            return true;
        }
        if (m_eof) {
            if (avail == 0 && !gathering)
                return false;
            m_long.append(start, avail);
            m_begin = m_end;
            line = gathering ? std::string_view(m_long) : std::string_view(m_long);
            return true;
        }
        // No line end in the buffered bytes: read more, moving what we have
        // to the front; a line longer than the buffer is gathered aside.
        if (m_begin == 0 && m_end == m_size) {
            m_long.append(start, avail);
            m_begin = m_end;
            gathering = true;
        }
        fill();
    }
}

size_t LineReader::readBytes(char *to, size_t room)
{
    if (m_fd < 0 || room == 0)
        return 0;
    if (m_skipLf) {
        if (m_begin == m_end && !m_eof)
            fill();
        if (m_begin < m_end) {
            m_skipLf = false;
            if (m_buffer[m_begin] == '\n')
                ++m_begin;
        }
    }
    if (m_begin < m_end) {
        const size_t n = std::min(room, m_end - m_begin);
        std::memcpy(to, m_buffer.get() + m_begin, n);
        m_begin += n;
        return n;
    }
    while (!m_eof) {
        const ssize_t n = ::read(m_fd, to, room);
        if (n > 0)
            return static_cast<size_t>(n);
        if (n < 0 && errno == EINTR && core::stopSignal() == 0)
            continue;
        if (n < 0)
            m_error = describeError(errno);
        m_eof = true;
    }
    return 0;
}

namespace {

// Writes all of data; 0, or the errno of the write that failed. A write
// into a pipe or a terminal that a stop signal interrupted (EINTR, or a
// short count) is not taken up again: the job is ending.
int writeAll(int fd, const char *data, size_t size)
{
    size_t done = 0;
    while (done < size) {
        if (done > 0 && core::stopSignal() != 0)
            return EINTR;
        ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0) {
            if (errno == EINTR && core::stopSignal() == 0)
                continue;
            return errno;
        }
        done += static_cast<size_t>(n);
    }
    return 0;
}

} // namespace

// Writes a file's bytes on a thread of its own while the job fills the next
// buffer, so that copying a large report into the page cache no longer holds
// the job up. What a replacing file has written is sent on to the disk every
// few megabytes: the rename that puts it in place would otherwise wait while
// the file system writes out the whole file at once (ext4 does so when a
// file replaces another).
class OutFile::WriteBehind
{
public:
    WriteBehind(int fd, bool startWriteBack)
        : m_fd(fd), m_startWriteBack(startWriteBack), m_thread([this] { run(); })
    {}

    // Writes what was handed over (never more after a failure) and ends.
    ~WriteBehind()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_closing = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    WriteBehind(const WriteBehind &) = delete;
    WriteBehind &operator=(const WriteBehind &) = delete;

    // Takes the bytes of buffer, which comes back empty with at least the
    // room it had (the room of the bytes handed over before, grown once the
    // first time); waits while those are being written.
    void hand(std::string &buffer)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_wake.wait(lock, [this] { return !m_busy; });
        m_pending.swap(buffer);
        buffer.clear();
        buffer.reserve(m_pending.capacity());
        m_busy = true;
        m_wake.notify_all();
    }

    // Waits until everything handed over is written: 0, or the errno of the
    // first write that failed.
    int wait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_wake.wait(lock, [this] { return !m_busy; });
        return m_error;
    }

private:
    static constexpr size_t kWriteBackStep = 8 << 20;

    void run()
    {
        // The stop signals go to the job's thread, whose blocked calls they
        // are meant to interrupt.
        sigset_t stops;
        sigemptyset(&stops);
        sigaddset(&stops, SIGINT);
        sigaddset(&stops, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &stops, nullptr);
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_busy || m_closing; });
            if (!m_busy)
                return;
            const int failedBefore = m_error;
            lock.unlock();
            int err = failedBefore != 0 ? 0 : writeAll(m_fd, m_pending.data(), m_pending.size());
            if (err == 0 && failedBefore == 0)
                advance(m_pending.size());
            lock.lock();
            if (err != 0 && m_error == 0)
                m_error = err;
            m_pending.clear();
            m_busy = false;
            m_wake.notify_all();
        }
    }

    void advance(size_t written)
    {
        m_written += written;
        if (!m_startWriteBack || m_written - m_started < kWriteBackStep)
            return;
        ::sync_file_range(m_fd, static_cast<off_t>(m_started),
                          static_cast<off_t>(m_written - m_started), SYNC_FILE_RANGE_WRITE);
        m_started = m_written;
    }

    const int m_fd;
    const bool m_startWriteBack;
    size_t m_written = 0; // by this thread only
    size_t m_started = 0;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::string m_pending;
    bool m_busy = false; // m_pending is being written
    bool m_closing = false;
    int m_error = 0;
    std::thread m_thread;
};

OutFile::OutFile() = default;

OutFile::~OutFile()
{
    discard();
}

namespace {

// The last component of a temporary name keeps at most this many bytes of
// the target's name, so that it stays within the file system's limit.
constexpr size_t kNameKept = 200;
constexpr size_t kTagSize = 6;
constexpr std::string_view kTagDigits = "0123456789abcdefghijklmnopqrstuvwxyz";

// The part of a target's name that its temporary names hold.
std::string keptName(std::string name)
{
    if (name.size() > kNameKept) {
        size_t cut = kNameKept;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
            --cut; // not inside a UTF-8 character
        name.resize(cut);
    }
    return name;
}

std::string temporaryName(const std::string &dir, const std::string &name, unsigned serial)
{
    std::string tag;
    for (size_t i = 0; i < kTagSize; ++i) {
        tag.push_back(kTagDigits[serial % 36]);
        serial /= 36;
    }
    return dir + "." + keptName(name) + "." + tag + ".tmp";
}

// The kept name inside ".NAME.XXXXXX.tmp", or false for any other name.
bool temporaryOf(std::string_view entry, std::string_view &name)
{
    constexpr size_t kTail = 1 + kTagSize + 4; // ".XXXXXX.tmp"
    if (entry.size() < 1 + 1 + kTail || entry[0] != '.' || !entry.ends_with(".tmp"))
        return false;
    const std::string_view tag = entry.substr(entry.size() - kTail + 1, kTagSize);
    if (entry[entry.size() - kTail] != '.' || tag.find_first_not_of(kTagDigits) != tag.npos)
        return false;
    name = entry.substr(1, entry.size() - 1 - kTail);
    return true;
}

// The directory part of a path as an openable name: "" becomes ".".
std::string directoryOf(const std::string &path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A symbolic link at an output path is followed only when it cannot have
// been planted by someone else: the link and the directory holding it
// belong to the user running the job or to root. (A link that another user
// left in a shared directory such as /tmp would otherwise have this user's
// files replaced.) Every link of a chain is held to this. Empty when the
// path may be followed, else the refusal.
std::string untrustedLink(const std::string &path)
{
    const uid_t me = ::geteuid();
    auto trusted = [me](uid_t owner) { return owner == me || owner == 0; };
    std::string at = path;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat link;
        if (::lstat(at.c_str(), &link) != 0 || !S_ISLNK(link.st_mode))
            return {};
        const std::string dir = directoryOf(at);
        struct stat holder;
        if (::stat(dir.c_str(), &holder) != 0)
            return {};
        if (!trusted(link.st_uid) || !trusted(holder.st_uid))
            return "not following the symbolic link " + at + ": " +
                   (trusted(link.st_uid) ? "its directory" : "it") + " belongs to another user";
        char next[PATH_MAX];
        const ssize_t n = ::readlink(at.c_str(), next, sizeof next);
        if (n <= 0 || static_cast<size_t>(n) >= sizeof next)
            return {};
        at = next[0] == '/' ? std::string(next, static_cast<size_t>(n))
                            : dir + "/" + std::string(next, static_cast<size_t>(n));
    }
    return {};
}

// The file a write to path ends in: a symbolic link is followed, so that
// the link stays and what it points to is replaced.
std::string resolvedTarget(const std::string &path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    char *real = ::realpath(path.c_str(), nullptr);
    if (!real)
        return path;
    std::string out = real;
    std::free(real);
    return out;
}

unsigned temporarySerial()
{
    static std::atomic<unsigned> counter{0};
    // Asked once: the process id only spreads the names of processes that
    // write into one directory (a name taken is tried again anyway).
    static const unsigned pid = static_cast<unsigned>(::getpid());
    struct timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<unsigned>(ts.tv_nsec) ^ (pid << 12) ^ (counter.fetch_add(1) * 2654435761u);
}

struct timespec wallClockNow()
{
    struct timespec ts;
    ::clock_gettime(CLOCK_REALTIME, &ts);
    return ts;
}

// When this program started: a temporary file last written before it
// cannot be one of this run's.
const struct timespec g_runStart = wallClockNow();

bool before(const struct timespec &a, const struct timespec &b)
{
    return a.tv_sec != b.tv_sec ? a.tv_sec < b.tv_sec : a.tv_nsec < b.tv_nsec;
}

// Temporary files that a signal, a second signal or SIGKILL left behind.
// Each directory is read once a run, at its first output, and the
// candidates kept: files of our pattern, of this user, last written before
// the run began. A candidate goes when an output of its name is made, unless
// a running job still holds the lock that every writer takes on its
// temporary file.
class StaleTemporaries
{
public:
    // Outputs made at once in different directories do not wait on each
    // other: each directory is scanned and cleaned under a lock of its own.
    void removeFor(const std::string &dir, const std::string &name)
    {
        Directory *directory;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            std::unique_ptr<Directory> &held = m_byDirectory[dir];
            if (!held)
                held = std::make_unique<Directory>();
            directory = held.get();
        }
        std::lock_guard<std::mutex> lock(directory->mutex);
        if (!directory->scanned) {
            directory->candidates = scan(dir);
            directory->scanned = true;
        }
        std::vector<std::string> &candidates = directory->candidates;
        if (candidates.empty())
            return;
        const std::string kept = keptName(name);
        for (size_t i = 0; i < candidates.size();) {
            std::string_view of;
            if (temporaryOf(candidates[i], of) && of == kept) {
                removeIfStale(dir, candidates[i]);
                candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(i));
            } else {
                ++i;
            }
        }
    }

private:
    static std::vector<std::string> scan(const std::string &dir)
    {
        std::vector<std::string> found;
        DIR *d = ::opendir(dir.c_str());
        if (!d)
            return found;
        const int fd = ::dirfd(d);
        while (const struct dirent *e = ::readdir(d)) {
            std::string_view of;
            struct stat st;
            if (!temporaryOf(e->d_name, of) ||
                ::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            if (S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && before(st.st_mtim, g_runStart))
                found.emplace_back(e->d_name);
        }
        ::closedir(d);
        return found;
    }

    // Removes the file when no one holds its lock, and only the file that
    // was locked: the name is checked to still be that file.
    static void removeIfStale(const std::string &dir, const std::string &entry)
    {
        const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dfd < 0)
            return;
        const int fd = ::openat(dfd, entry.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        struct stat held, named;
        if (fd >= 0 && ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(dfd, entry.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_ino == held.st_ino && named.st_dev == held.st_dev &&
            before(named.st_mtim, g_runStart))
            ::unlinkat(dfd, entry.c_str(), 0);
        if (fd >= 0)
            ::close(fd);
        ::close(dfd);
    }

    struct Directory
    {
        std::mutex mutex;
        bool scanned = false;
        std::vector<std::string> candidates;
    };

    std::mutex m_mutex; // over m_byDirectory; an entry, once made, stays
    std::map<std::string, std::unique_ptr<Directory>> m_byDirectory;
};

StaleTemporaries &staleTemporaries()
{
    static StaleTemporaries instance;
    return instance;
}

} // namespace

bool OutFile::fail(int err)
{
    m_errno = err;
    m_error = describeError(err);
    return false;
}

bool OutFile::refuse(int err, std::string message)
{
    m_errno = err;
    m_error = std::move(message);
    return false;
}

// The first failure of a write, the close or the rename is the one reported.
void OutFile::noteFailure(int err)
{
    if (m_failed)
        return;
    m_error = describeError(err);
    m_failed = true;
}

bool OutFile::openDirect(const std::string &path, int flags, Kind kind)
{
    m_fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | flags, 0666);
    if (m_fd < 0)
        return fail(errno);
    m_kind = kind;
    m_target = path;
    return true;
}

// A path that exists and is no regular file: a character device (/dev/null,
// a terminal) is written where it stands. A FIFO is written as a shell
// redirect would, straight to its reader, but the open does not wait for
// one: with no reader there it is refused at once. Anything else (a
// directory, a socket, a block device) is refused.
bool OutFile::openSpecial(const std::string &path, const struct stat &st)
{
    if (S_ISCHR(st.st_mode))
        return openDirect(path, 0, Kind::Direct);
    if (S_ISDIR(st.st_mode))
        return fail(EISDIR);
    if (!S_ISFIFO(st.st_mode))
        return refuse(EINVAL, "Not a regular file");
    if (!openDirect(path, O_NONBLOCK, Kind::Direct))
        return m_errno == ENXIO ? refuse(ENXIO, "no process reads the FIFO " + path) : false;
    const int flags = ::fcntl(m_fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(m_fd, F_SETFL, flags & ~O_NONBLOCK);
    return true;
}

namespace {

// Whether files without a name can be linked in: through their entry in
// /proc/self/fd (linkat with AT_EMPTY_PATH would need a privilege).
bool unnamedFilesLinkable()
{
    static const bool linkable = ::access("/proc/self/fd", X_OK) == 0;
    return linkable;
}

std::string procPathOf(int fd)
{
    return "/proc/self/fd/" + std::to_string(fd);
}

} // namespace

// A file without a name in the target's directory: made with the mode a
// new file gets (0666 & ~umask); it vanishes with its descriptor, so a stop
// or a kill leaves nothing behind. False (nothing made) where the file
// system has no such files: the caller makes a named temporary file.
bool OutFile::openUnnamed(const std::string &dir, const std::string &target)
{
    if (!unnamedFilesLinkable())
        return false;
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    m_fd = fd;
    m_kind = Kind::Unnamed;
    m_target = target;
    return true;
}

// Puts a written file without a name in place and closes it. A target that
// appeared meanwhile is replaced as a temporary file replaces one: the file
// is linked under a fresh temporary name, closed, and renamed over it.
void OutFile::linkInPlace()
{
    const std::string self = procPathOf(m_fd);
    const int fd = m_fd;
    m_fd = -1;
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, m_target.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        // The file is in place: one whose close fails (its bytes lost) goes.
        if (::close(fd) != 0) {
            noteFailure(errno);
            ::unlink(m_target.c_str());
        }
        return;
    }
    if (errno != EEXIST) {
        noteFailure(errno);
        ::close(fd);
        return;
    }
    const size_t slash = m_target.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : m_target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? m_target : m_target.substr(slash + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = temporaryName(dir, name, temporarySerial());
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) != 0) {
            if (errno == EEXIST)
                continue;
            break;
        }
        if (::close(fd) != 0)
            noteFailure(errno);
        else if (::rename(candidate.c_str(), m_target.c_str()) != 0)
            noteFailure(errno);
        if (m_failed)
            ::unlink(candidate.c_str());
        return;
    }
    noteFailure(errno);
    ::close(fd);
}

// The temporary file is made with O_EXCL under a fresh name, so nothing
// that exists is touched; its mode comes from the umask (0666 & ~umask) or,
// when it replaces a file, from that file. It is locked while it is written
// (the lock lives on m_lockFd until the rename), so that the clean-up of a
// later run knows it from a left-over one.
bool OutFile::openTemporary(const std::string &target, const struct stat *replaced)
{
    const size_t slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    staleTemporaries().removeFor(dir.empty() ? "." : dir, name);
    if (!replaced && openUnnamed(dir, target))
        return true;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = temporaryName(dir, name, temporarySerial());
        m_fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd >= 0) {
            m_kind = Kind::Replace;
            m_target = target;
            m_temporary = std::move(candidate);
            m_unfinished = core::holdUnfinishedFile(m_temporary.c_str());
            ::flock(m_fd, LOCK_EX | LOCK_NB);
            m_lockFd = ::dup(m_fd);
            if (replaced)
                ::fchmod(m_fd, replaced->st_mode & 0777); // no set-id bits on a new file
            return true;
        }
        if (errno != EEXIST)
            return fail(errno);
    }
    return fail(EEXIST);
}

bool OutFile::create(const std::string &path)
{
    discard();
    m_failed = false;
    m_position = 0;
    m_buffer.reserve(1 << 16);
    // Looked up once: a path that is no link is its own target, and its
    // status is the one a stat would give.
    struct stat st;
    const bool named = ::lstat(path.c_str(), &st) == 0;
    const bool link = named && S_ISLNK(st.st_mode);
    if (link) {
        if (std::string refusal = untrustedLink(path); !refusal.empty())
            return refuse(EPERM, std::move(refusal));
    }
    const bool exists = named && (!link || ::stat(path.c_str(), &st) == 0);
    if (exists && !S_ISREG(st.st_mode))
        return openSpecial(path, st);
    const std::string target = link ? resolvedTarget(path) : path;
    // A file that may not be written is not replaced either (a report made
    // read-only to keep it stays).
    if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        return fail(errno);
    if (openTemporary(target, exists ? &st : nullptr))
        return true;
    // The file's directory takes no new file. Rewriting the file in place
    // would leave it torn by a failure or a signal, and a temporary file
    // elsewhere could not be renamed over it: a rename needs the very
    // permission on the directory that the temporary file lacked.
    const int err = m_errno;
    if (exists && (err == EACCES || err == EPERM || err == EROFS))
        return refuse(err, "cannot replace " + path + " safely: the directory is not writable");
    return fail(err);
}

bool OutFile::createNew(const std::string &path)
{
    discard();
    m_failed = false;
    m_position = 0;
    m_buffer.reserve(1 << 16);
    if (!openDirect(path, O_CREAT | O_EXCL, Kind::New))
        return false;
    m_unfinished = core::holdUnfinishedFile(path.c_str());
    return true;
}

// A log of our own: never waits on a FIFO, never writes into a device.
bool OutFile::openAppend(const std::string &path)
{
    discard();
    m_failed = false;
    m_position = 0;
    if (!openDirect(path, O_CREAT | O_APPEND | O_NONBLOCK, Kind::Direct))
        return m_errno == ENXIO ? refuse(ENXIO, "Not a regular file") : false; // a FIFO
    struct stat st;
    if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(m_fd);
        m_fd = -1;
        return refuse(EINVAL, "Not a regular file");
    }
    const int flags = ::fcntl(m_fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(m_fd, F_SETFL, flags & ~O_NONBLOCK);
    return true;
}

namespace {

constexpr size_t kDirectBuffer = 1 << 16;
constexpr size_t kBehindBuffer = 1 << 18;

} // namespace

void OutFile::write(std::string_view bytes)
{
    if (m_fd < 0)
        return;
    m_buffer.append(bytes);
    m_position += bytes.size();
    if (m_buffer.size() >= (m_kind == Kind::Direct || m_writeHere ? kDirectBuffer : kBehindBuffer))
        flush();
}

bool OutFile::rewrite(std::uint64_t offset, std::string_view bytes)
{
    if (m_fd < 0 || m_kind == Kind::Direct || m_failed || offset + bytes.size() > m_position)
        return false;
    drain();
    while (!bytes.empty() && !m_failed) {
        ssize_t n = ::pwrite(m_fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            noteFailure(n < 0 ? errno : EIO);
            break;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
        offset += static_cast<std::uint64_t>(n);
    }
    return !m_failed;
}

void OutFile::writeNow()
{
    if (!m_failed) {
        if (int err = writeAll(m_fd, m_buffer.data(), m_buffer.size()); err != 0)
            noteFailure(err);
    }
    m_buffer.clear();
}

void OutFile::flush()
{
    if (m_kind == Kind::Direct || m_writeHere) {
        writeNow();
        return;
    }
    if (!m_behind)
        m_behind = std::make_unique<WriteBehind>(m_fd, m_kind == Kind::Replace);
    m_behind->hand(m_buffer);
}

// Everything written: the buffer, and what the writing thread still holds.
void OutFile::drain()
{
    if (!m_behind) {
        writeNow();
        return;
    }
    if (!m_buffer.empty())
        m_behind->hand(m_buffer);
    const int err = m_behind->wait();
    m_behind.reset();
    if (err != 0)
        noteFailure(err);
}

void OutFile::removeUnplaced()
{
    switch (m_kind) {
    case Kind::Replace:
        ::unlink(m_temporary.c_str());
        break;
    case Kind::New:
        ::unlink(m_target.c_str());
        break;
    case Kind::Unnamed: // gone with its descriptor
    case Kind::Direct:
        break;
    }
    m_temporary.clear();
}

// The file is in place or removed: its lock and its note go.
void OutFile::settle()
{
    if (m_lockFd >= 0)
        ::close(m_lockFd);
    m_lockFd = -1;
    core::releaseUnfinishedFile(m_unfinished);
    m_unfinished = -1;
}

bool OutFile::commit()
{
    if (m_fd < 0)
        return !m_failed;
    drain();
    if (m_kind == Kind::Unnamed && !m_failed) {
        linkInPlace();
        settle();
        return !m_failed;
    }
    if (::close(m_fd) != 0)
        noteFailure(errno);
    m_fd = -1;
    if (!m_failed && m_kind == Kind::Replace &&
        ::rename(m_temporary.c_str(), m_target.c_str()) != 0)
        noteFailure(errno);
    if (m_failed)
        removeUnplaced();
    m_temporary.clear();
    settle();
    return !m_failed;
}

void OutFile::discard()
{
    if (m_fd < 0)
        return;
    // A file written where it stands keeps what was written to it.
    if (m_kind == Kind::Direct)
        flush();
    m_buffer.clear();
    m_behind.reset();
    ::close(m_fd);
    m_fd = -1;
    removeUnplaced();
    settle();
}

int openRegularFile(const std::string &path, std::string &error, struct stat *status)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = describeError(errno);
        return -1;
    }
    struct stat own;
    struct stat &st = status ? *status : own;
    if (::fstat(fd, &st) != 0) {
        error = describeError(errno);
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? describeError(EISDIR) : "Not a regular file";
        ::close(fd);
        return -1;
    }
    // Of the flags F_SETFL changes, the open set O_NONBLOCK alone.
    ::fcntl(fd, F_SETFL, 0);
    return fd;
}

} // namespace dorvan::charset
