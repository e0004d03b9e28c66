#pragma once
// The matcher's line supply: each side's lines, in file order, as line
// entries with their keys made (see LineKeys.h).
//  - KeyedLines makes each entry on the matcher's thread when it is asked
//    for one;
//  - LinesAhead reads the lines and makes their entries on a thread of its
//    own, a few batches ahead of the matcher, so that reading and key
//    building of both sides run beside the matching. A batch holds the
//    display forms and keys of up to a fixed number of lines, one after
//    another in one text, and the matcher's entries are views of it: a
//    batch is reused once the matcher's window has moved past its last
//    line. Memory stays flat whatever the file's size (the window's lines
//    and a few batches ahead), nothing is copied or allocated per line,
//    and the matcher takes exactly the entries (display, key, hash,
//    weight) that KeyedLines would make, in the same order.
//    A side whose bytes are its lines' bytes (LineSource::bytes()) is read
//    straight into the batches: a batch's text is a block of the file, its
//    lines' display forms and keys are pieces of it wherever they can be,
//    and the thread only splits and keys. The line cut by a block's end
//    begins the next batch's block; a line longer than a block grows the
//    block until it holds the whole line.

#include "LineKeys.h"
#include "settings/Options.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace dorvan::compare {

// One side's bytes as they are in its file.
class ByteSource
{
public:
    virtual ~ByteSource() = default;
    // Reads up to room of the next bytes into to; how many were read, 0 at
    // the end (a read error ends the bytes too; the source keeps it).
    virtual size_t read(char *to, size_t room) = 0;
};

// One side's lines: lines without their line ends, in file order.
class LineSource
{
public:
    virtual ~LineSource() = default;
    // The next line (valid until the next call), or false at the end.
    virtual bool next(std::string_view &line) = 0;
    // The bytes that the lines are split from, when they are the file's
    // bytes as they are and the lines those that the line reader's rules
    // give (charset/TextIO.h): a supply may then split them itself, each
    // line a piece of the bytes read. Null when the lines are made
    // otherwise (converted). Only one of next() and bytes() is used.
    virtual ByteSource *bytes() { return nullptr; }
};

// One side's line entries, in file order.
class EntrySource
{
public:
    virtual ~EntrySource() = default;
    // Swaps the next line's entry into entry (the buffers entry held may be
    // kept for reuse) and sets weight to its progress weight; false at the
    // end, entry then unchanged.
    virtual bool next(LineEntry &entry, std::int64_t &weight) = 0;
    // The next lines, as far as they are made and at hand (none when the
    // source makes each line when asked): the matcher may look at them and
    // take some with skip(), which counts as that many calls of next().
    // They stay valid as the entries of next() do.
    virtual ReadyLines ready() const { return {}; }
    virtual void skip(size_t count) { (void)count; }
};

class KeyedLines : public EntrySource
{
public:
    KeyedLines() = default;
    KeyedLines(LineKeyMaker &keys, LineSource &lines) : m_keys(&keys), m_lines(&lines) {}
    bool next(LineEntry &entry, std::int64_t &weight) override
    {
        std::string_view line;
        if (!m_lines->next(line))
            return false;
        weight = m_keys->MakeLineEntry(line, entry);
        return true;
    }

private:
    LineKeyMaker *m_keys = nullptr;
    LineSource *m_lines = nullptr;
};

class LinesAhead : public EntrySource
{
public:
    struct Shape
    {
        size_t batchLines = 2048;      // lines of a batch at most
        size_t batchBytes = 256 << 10; // a batch ends with the line that reaches this
        size_t ahead = 8;              // batches made and not yet taken, at most
        // Threads that make batches of a side read as bytes whose forms are
        // pieces of its lines: each takes a block in turn, counts its lines
        // and keys them while the next one reads. A side read as
        // lines, or with forms of their own, has one.
        size_t makers = 1;
    };

    // The consumer keeps showing the last `window` entries it took (the
    // matcher's window): an entry's views stay valid until window more
    // entries have been taken after it.
    LinesAhead(const settings::CompareOptions &options, size_t window)
        : LinesAhead(options, window, Shape{})
    {}
    LinesAhead(const settings::CompareOptions &options, size_t window, Shape shape);
    // Ends the threads as stop() does.
    ~LinesAhead() override;
    LinesAhead(const LinesAhead &) = delete;
    LinesAhead &operator=(const LinesAhead &) = delete;

    // The threads read lines from now on, until their end or stop(). A
    // thread that cannot be made leaves the work to those made before it;
    // when none can, std::system_error is thrown.
    void start(LineSource &lines);
    // Called by one thread (the matcher's) only, after start().
    bool next(LineEntry &entry, std::int64_t &weight) override;
    // The rest of the batch being taken.
    ReadyLines ready() const override
    {
        if (!m_current || m_at >= m_current->lines.size())
            return {};
        return {m_current->lines.data() + m_at, m_current->lines.size() - m_at, m_current->text};
    }
    void skip(size_t count) override;
    // Ends the threads, at once when they wait for room, else after the
    // batch they are making, and waits for them: lines is the caller's
    // again (its state, an error included, may be read). Entries taken
    // stay valid; next() returns false from then on.
    void stop();

private:
    using Placed = PlacedLine;
    struct Batch
    {
        std::string text; // the display forms and own keys of its lines
        std::vector<Placed> lines;
        std::int64_t lastLine = 0; // the file's number of its last line
        bool last = false;         // the lines ended in this batch
        Batch *next = nullptr;     // in the queue that holds it
        // Read as bytes: the offset in text of its first line, the number
        // of its lines (the last of the bytes may end with the text, without
        // a line end), and its place in the file's order of blocks.
        size_t begin = 0;
        size_t count = 0;
        std::uint64_t order = 0;
    };
    // Batches in order, linked through Batch::next: no allocation.
    struct Queue
    {
        Batch *head = nullptr;
        Batch *tail = nullptr;
        size_t count = 0;
        void push(Batch *batch);
        Batch *pop();
    };

    Batch *newBatch();
    void run(LineKeyMaker &keys);
    Batch *takeFree();
    void hand(Batch *batch);
    bool fill(Batch &batch);
    bool readBlock(Batch &batch);
    void keyLines(Batch &batch, LineKeyMaker &keys);
    static void prepareWrites(const Batch &batch);
    bool takeNext();
    void release();

    std::vector<LineKeyMaker> m_keys; // one for each thread
    const Shape m_shape;
    const std::int64_t m_window;
    LineSource *m_lines = nullptr;
    std::int64_t m_made = 0; // lines handed to the matcher's side
    // Reading bytes (m_bytes set), the reading turn's (m_turn): the start
    // of a line cut by the last block's end, whether that block ended with
    // a CR whose LF, if it follows, ends no further line, and whether the
    // last block has been read.
    ByteSource *m_bytes = nullptr;
    std::mutex m_turn;
    std::string m_cut;
    bool m_skipLf = false;
    bool m_bytesEnded = false;
    bool m_lastRead = false;
    size_t m_blockBytes;  // the bytes read for a batch
    size_t m_perLine = 0; // the bytes of a line in the block read last
    std::uint64_t m_blocksRead = 0;
    // The text of the batch keyed last, in bytes for 1024 of its block (0
    // until one is keyed).
    std::atomic<size_t> m_textPerBlock{0};

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::unique_ptr<Batch>> m_batches; // all of them
    Queue m_free;
    Queue m_ready; // made, not yet taken
    // Keyed before a batch read before them, not yet ready, and the order
    // of the next batch to be ready.
    std::vector<Batch *> m_early;
    std::uint64_t m_blocksReady = 0;
    size_t m_making = 0; // batches taken by the threads, not yet ready
    bool m_stopping = false;
    bool m_makerWaits = false; // a thread waits for room
    bool m_takerWaits = false; // the matcher waits for a batch

    // The matcher's side: the batches taken whose lines the window may
    // still show, oldest first, the last of them being read up to m_at.
    Queue m_shown;
    Batch *m_current = nullptr;
    size_t m_at = 0;
    std::int64_t m_taken = 0; // lines taken
    bool m_ended = false;

    std::vector<std::thread> m_threads;
};

} // namespace dorvan::compare
