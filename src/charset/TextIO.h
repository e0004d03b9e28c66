#pragma once
// Buffered line input and report output, the program's only file I/O on hot
// paths.
//
// LineReader delivers the lines of a file one at a time without their line
// ends; a line ends at CR LF, at a lone CR or at a lone LF, and a line end at
// the very end of the file starts no further line. A line is a view into the
// reader's buffer, valid until the next call.
//
// OutFile writes bytes through one large buffer; writeLine adds CR LF. A
// file made with create() is written to a temporary file beside its name
// and renamed over it by commit(), so until then the previous file stays
// whole, and a failed write, a stop or a signal (discard(), or the
// destructor) leaves it untouched and no temporary file behind.

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct stat;

namespace dorvan::charset {

class LineReader
{
public:
    explicit LineReader(size_t bufferSize = 1 << 20);
    ~LineReader();
    LineReader(const LineReader &) = delete;
    LineReader &operator=(const LineReader &) = delete;

    // Opens the file; on failure returns false and error() describes it.
    bool open(const std::string &path);
    // Reads the open regular file fd from its start (its offset must be
    // there) and closes it at the end; false and error() when its status
    // cannot be read (fd is then closed).
    bool adopt(int fd);
    void close();
    bool isOpen() const { return m_fd >= 0; }
    // The next line, or false at the end of the file (or on a read error,
    // which error() then describes).
    bool next(std::string_view &line);
    // The file's next bytes as they are, up to room of them: those after
    // the lines next() has delivered (whose line ends they lack). Returns
    // how many were read; 0 at the end of the file or on a read error
    // (error()), as next() ends there.
    size_t readBytes(char *to, size_t room);
    const std::string &error() const { return m_error; }
    // The size and modification time of the open file, as its descriptor
    // had them when it was opened (the file read, whatever its path names
    // since).
    std::uint64_t fileSize() const;
    std::time_t modificationTime() const;

private:
    void start(const struct stat &st);
    bool fill();
    size_t findLineEnd();

    static constexpr size_t kUnknown = static_cast<size_t>(-1);

    int m_fd = -1;
    std::int64_t m_openSize = 0;
    std::time_t m_openTime = 0;
    // Left uninitialised: a small file touches only the pages it fills, so
    // a run over many files neither clears nor faults in a whole buffer each.
    std::unique_ptr<char[]> m_buffer;
    size_t m_size = 0;
    size_t m_begin = 0; // first unconsumed byte
    size_t m_end = 0;   // one past the last valid byte
    bool m_eof = false;
    bool m_skipLf = false;    // the previous line ended with a CR at the buffer's end
    size_t m_lfAt = kUnknown; // cached positions of the next LF and CR
    size_t m_crAt = kUnknown;
    std::string m_long; // a line longer than the buffer is gathered here
    std::string m_error;
};

class OutFile
{
public:
    OutFile();
    // Discards a file that was not committed.
    ~OutFile();
    OutFile(const OutFile &) = delete;
    OutFile &operator=(const OutFile &) = delete;

    // Begins the replacement of path (or its creation): the bytes go to a
    // temporary file ".NAME.XXXXXX.tmp" in the same directory, which commit()
    // renames to path, keeping the permission bits of a file it replaces.
    // A path that does not exist yet is written to a file without a name in
    // that directory (O_TMPFILE) where the file system has them, which
    // commit() links in as path: one change of the directory instead of a
    // creation and a rename, and nothing to clean up after a kill. Stale
    // temporary files of the same name that earlier runs left there
    // are removed first. A symbolic link stays a link and the file it points
    // to is replaced, when the link and its directory belong to the running
    // user or to root. An existing character device (/dev/null, a terminal)
    // is written directly, and so is a FIFO that a process reads (a FIFO
    // with no reader is refused at once); any other kind of file is refused.
    // An existing file that may not be written, or whose directory takes no
    // new file, is never replaced and never rewritten in place. False and
    // error() when nothing can be written.
    bool create(const std::string &path);
    // Creates a new file at path itself; fails with errorNumber() EEXIST when
    // the path exists. discard() and a failed commit() remove it.
    bool createNew(const std::string &path);
    // Appends to path (created when missing); discard() keeps what was
    // written. Only a regular file is appended to: a FIFO or a device is
    // refused without waiting on it.
    bool openAppend(const std::string &path);
    bool isOpen() const { return m_fd >= 0; }
    // From now on every buffer is written on the calling thread, never on a
    // thread of the file's own: for a caller that writes many files at once
    // on threads of its own, where a thread made and ended for each large
    // file would cost more than it saves.
    void writeOnThisThread() { m_writeHere = true; }
    void write(std::string_view bytes);
    void writeLine(std::string_view bytes)
    {
        write(bytes);
        write("\r\n");
    }
    // Flushes, closes and puts the file in place. False when any write, the
    // close or the rename failed: the temporary (or new) file is then
    // removed and error() describes the first failure.
    bool commit();
    // Closes without putting anything in place: the temporary (or new) file
    // is removed, the previous file stays as it was. A file written where it
    // stands (an append, a device) keeps what was written.
    void discard();
    // The same as commit().
    bool close() { return commit(); }
    // The bytes written since the file was begun.
    std::uint64_t position() const { return m_position; }
    // Writes bytes again over those written at offset (which must end
    // before position()), in a file of our own that is not yet committed: a
    // header whose stamps were not known when it was written. False when
    // the file is written where it stands (a device) or the write failed.
    bool rewrite(std::uint64_t offset, std::string_view bytes);
    const std::string &error() const { return m_error; }
    // The open file being written, or -1: lets a directory walk leave out
    // the temporary file of its own output.
    int descriptor() const { return m_fd; }
    // The errno of the last failed create.
    int errorNumber() const { return m_errno; }

private:
    enum class Kind {
        Replace, // a temporary file renamed over m_target by commit()
        Unnamed, // a file without a name, linked in as m_target by commit()
        New,     // a new file at m_target, removed unless committed
        Direct,  // written where it stands (append, device, in place)
    };

    class WriteBehind;

    void flush();
    void drain();
    void writeNow();
    bool fail(int err);
    bool refuse(int err, std::string message);
    void noteFailure(int err);
    bool openTemporary(const std::string &target, const struct stat *replaced);
    bool openUnnamed(const std::string &dir, const std::string &target);
    void linkInPlace();
    bool openDirect(const std::string &path, int flags, Kind kind);
    bool openSpecial(const std::string &path, const struct stat &st);
    void removeUnplaced();
    void settle();

    int m_fd = -1;
    int m_lockFd = -1;     // Replace: holds the temporary file's lock until the rename
    int m_unfinished = -1; // the note that lets a second signal remove the file
    Kind m_kind = Kind::Direct;
    std::string m_target;    // the name the file gets
    std::string m_temporary; // Replace: the file written meanwhile
    std::string m_buffer;
    // A file of our own (Replace, New) is written by a thread of its own
    // once it outgrows one buffer; Direct files are written here.
    std::unique_ptr<WriteBehind> m_behind;
    std::uint64_t m_position = 0;
    bool m_failed = false;
    bool m_writeHere = false;
    int m_errno = 0;
    std::string m_error;
};

// The platform's description of an errno value.
std::string describeError(int err);

// Opens an input for reading when it is a regular file. A FIFO, a device or
// a socket is refused at once, never waited on: the open is non-blocking,
// the type is checked, and only a regular file is made blocking again.
// Returns the descriptor, or -1 and the description in error ("Is a
// directory", "Not a regular file", or the platform's text).
// The file's status as the open descriptor has it goes to status, when
// given.
int openRegularFile(const std::string &path, std::string &error, struct stat *status = nullptr);

} // namespace dorvan::charset
