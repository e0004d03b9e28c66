#include "ContentCompare.h"

#include "charset/TextIO.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace dorvan::dircompare {

namespace {

// Big enough that most source files take one read, small enough that a
// thread's two buffers stay in its core's cache.
constexpr std::size_t kBlock = 256 * 1024;
// Pairs a thread takes at a time: neighbours in key order lie in one
// directory.
constexpr std::size_t kBatch = 16;

class Fd
{
public:
    explicit Fd(int fd) : m_fd(fd) {}
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int get() const { return m_fd; }

private:
    int m_fd;
};

// Reads until the block is full or the file ends; -1 on an error.
ssize_t readBlock(int fd, char *buffer, std::size_t size)
{
    std::size_t got = 0;
    while (got < size) {
        ssize_t n = ::read(fd, buffer + got, size - got);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        got += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(got);
}

// Opens a side's file for reading without blocking on a pipe or a device:
// the descriptor of a regular file, or -1 with NotRegular for what is none
// and Unreadable for an error.
int openRegular(int root, const char *file, off_t &size, ContentVerdict &verdict, int &error)
{
    int fd = ::openat(root, file, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat st;
    if (fd < 0) {
        error = errno;
        // A dangling link or a loop of links is a file of its own, not a
        // file that could not be read.
        bool link = ::fstatat(root, file, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
        verdict = link ? ContentVerdict::NotRegular : ContentVerdict::Unreadable;
        return -1;
    }
    const bool statted = ::fstat(fd, &st) == 0;
    if (!statted || !S_ISREG(st.st_mode)) {
        error = statted ? 0 : errno;
        verdict = statted ? ContentVerdict::NotRegular : ContentVerdict::Unreadable;
        ::close(fd);
        return -1;
    }
    size = st.st_size;
    return fd;
}

// The target of a link, or false when file is no link.
bool linkTarget(int root, const char *file, std::string &target)
{
    target.resize(256);
    for (;;) {
        ssize_t n = ::readlinkat(root, file, target.data(), target.size());
        if (n < 0)
            return false;
        if (static_cast<std::size_t>(n) < target.size()) {
            target.resize(static_cast<std::size_t>(n));
            return true;
        }
        target.resize(target.size() * 2);
    }
}

// Two links that are no regular files (to a directory, or leading nowhere)
// are the same when they lead to the same place.
ContentVerdict compareLinks(int oldRoot, const char *oldFile, int newRoot, const char *newFile)
{
    std::string oldTarget, newTarget;
    if (!linkTarget(oldRoot, oldFile, oldTarget) || !linkTarget(newRoot, newFile, newTarget))
        return ContentVerdict::NotRegular;
    return oldTarget == newTarget ? ContentVerdict::Same : ContentVerdict::Differ;
}

} // namespace

ContentVerdict compareFileContents(int oldRoot, const char *oldFile, int newRoot,
                                   const char *newFile, std::vector<char> &oldBuffer,
                                   std::vector<char> &newBuffer, ContentProblem *problem)
{
    ContentVerdict verdict = ContentVerdict::Same;
    int error = 0;
    const char *failed = oldFile;
    auto fail = [&](ContentVerdict v) {
        if (v == ContentVerdict::Unreadable && problem)
            *problem = {failed, error};
        return v;
    };
    off_t oldSize = 0, newSize = 0;
    Fd a(openRegular(oldRoot, oldFile, oldSize, verdict, error));
    if (a.get() < 0 && verdict == ContentVerdict::NotRegular)
        return compareLinks(oldRoot, oldFile, newRoot, newFile);
    if (a.get() < 0)
        return fail(verdict);
    failed = newFile;
    Fd b(openRegular(newRoot, newFile, newSize, verdict, error));
    if (b.get() < 0 && verdict == ContentVerdict::NotRegular)
        return compareLinks(oldRoot, oldFile, newRoot, newFile);
    if (b.get() < 0)
        return fail(verdict);
    if (oldSize != newSize)
        return ContentVerdict::Differ;
    if (oldBuffer.size() < kBlock)
        oldBuffer.resize(kBlock);
    if (newBuffer.size() < kBlock)
        newBuffer.resize(kBlock);
    ::posix_fadvise(a.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    ::posix_fadvise(b.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    for (;;) {
        failed = oldFile;
        ssize_t n = readBlock(a.get(), oldBuffer.data(), kBlock);
        if (n < 0) {
            error = errno;
            return fail(ContentVerdict::Unreadable);
        }
        failed = newFile;
        // As much of New as was read of Old, and one byte more at Old's
        // end: a New that goes on (it grew since its size was read) differs.
        const std::size_t want = static_cast<std::size_t>(n) < kBlock ? n + 1 : kBlock;
        ssize_t m = readBlock(b.get(), newBuffer.data(), want);
        if (m < 0) {
            error = errno;
            return fail(ContentVerdict::Unreadable);
        }
        if (m != n || std::memcmp(oldBuffer.data(), newBuffer.data(), n) != 0)
            return ContentVerdict::Differ;
        if (static_cast<std::size_t>(n) < kBlock)
            return ContentVerdict::Same;
    }
}

ContentRun compareContents(const std::string &oldRoot, const std::string &newRoot,
                           const std::vector<ContentPair> &pairs, const std::function<bool()> &goOn,
                           int threads)
{
    ContentRun run;
    run.verdicts.assign(pairs.size(), ContentVerdict::Unreadable);
    Fd oldDir(::open(oldRoot.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (oldDir.get() < 0) {
        run.rootError = oldRoot + ": " + charset::describeError(errno);
        return run;
    }
    Fd newDir(::open(newRoot.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (newDir.get() < 0) {
        run.rootError = newRoot + ": " + charset::describeError(errno);
        return run;
    }
    if (threads <= 0)
        threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    threads = static_cast<int>(
        std::min<std::size_t>(static_cast<std::size_t>(threads), pairs.size() / kBatch + 1));

    std::atomic<std::size_t> nextPair{0};
    std::atomic<bool> abandon{false};
    std::mutex mutex;
    std::condition_variable allDone;
    int running = threads;
    auto work = [&] {
        std::vector<char> oldBuffer, newBuffer;
        ContentProblem problem;
        std::size_t unreadable = 0;
        ContentProblem first;
        for (;;) {
            std::size_t start = nextPair.fetch_add(kBatch, std::memory_order_relaxed);
            if (start >= pairs.size() || abandon.load(std::memory_order_relaxed))
                break;
            std::size_t end = std::min(start + kBatch, pairs.size());
            for (std::size_t i = start; i < end; ++i) {
                ContentVerdict v =
                    compareFileContents(oldDir.get(), pairs[i].oldFile.data(), newDir.get(),
                                        pairs[i].newFile.data(), oldBuffer, newBuffer, &problem);
                run.verdicts[i] = v;
                if (v == ContentVerdict::Unreadable && unreadable++ == 0)
                    first = problem;
            }
        }
        std::lock_guard<std::mutex> lock(mutex);
        // The first problem in pair order is not needed: any one names a
        // file for the user to look at.
        if (unreadable > 0 && run.unreadable == 0)
            run.firstProblem = first;
        run.unreadable += unreadable;
        if (--running == 0)
            allDone.notify_all();
    };
    std::vector<std::thread> pool;
    pool.reserve(static_cast<std::size_t>(threads));
    for (int t = 0; t < threads; ++t)
        pool.emplace_back(work);
    bool stopped = false;
    {
        std::unique_lock<std::mutex> lock(mutex);
        while (running > 0) {
            allDone.wait_for(lock, std::chrono::milliseconds(10));
            if (running == 0 || !goOn)
                continue;
            lock.unlock();
            stopped = !goOn();
            lock.lock();
            if (stopped) {
                abandon = true;
                break;
            }
        }
    }
    for (std::thread &t : pool)
        t.join();
    run.finished = !stopped;
    return run;
}

} // namespace dorvan::dircompare
