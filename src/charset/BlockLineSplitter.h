#pragma once
// Splitting a file into lines while it is read in blocks, so that a file of
// any size is converted with a bounded buffer. The lines are those that
// LineSplitter (LineSplit.h) gives for the whole file in the same mode, at
// every block size: a CR LF (or 0D 00 0A 00) whose halves fall in two
// blocks counts once, and a line end is looked for again from the last byte
// that could begin one, so a pair split across blocks is still found.
//
// The buffer holds one block. A line that does not fit in what is left of
// it is moved to the buffer's front, and a line longer than the whole buffer
// grows it a block at a time until the line fits: such a line is held
// whole, as converting it needs all of its bytes at once. The buffer is a
// block of its own, grown and shrunk in place (a large one is remapped, not
// copied), so a long line costs its length plus a block, never twice it.

#include "LineSplit.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

namespace dorvan::charset {

class BlockLineSplitter
{
public:
    static constexpr size_t kDefaultBlock = size_t{1} << 20;

    explicit BlockLineSplitter(LineSplit mode, size_t blockSize = kDefaultBlock);

    // Reads the lines of fd (not owned) from its current offset on, which
    // is offset base of the file (the offsets below count from the file's
    // start), up to offset limit, where the lines end as at the file's end.
    void start(int fd, std::uint64_t base = 0, std::uint64_t limit = UINT64_MAX);

    // The next line's bytes (without its line end), valid until the next
    // call; false when no byte is left or a read failed (failed()).
    bool next(std::string_view &line);

    // File offsets of the line last returned: its first byte and one past
    // its last byte (where its line end begins).
    std::uint64_t lineBegin() const { return m_base + m_lineBegin; }
    std::uint64_t lineEnd() const { return m_base + m_lineEnd; }

    bool failed() const { return m_errno != 0; }
    int errorNumber() const { return m_errno; }
    // The size the buffer has grown to (one block unless a line was longer).
    size_t bufferSize() const { return m_size; }
    // Gives back what the buffer grew beyond a block once the line last
    // returned is done with (its bytes are then no longer valid).
    void shrink();

private:
    // Where the line starting at m_begin ends, searched from m_scan.
    // Returns false when the bytes read so far cannot tell (no line end
    // yet, or a CR whose next byte or unit is still unread); m_scan is then
    // where the search goes on once more bytes are in.
    bool findEnd(size_t &end, size_t &nextBegin);
    bool findEndBytes(size_t &end, size_t &nextBegin);
    bool findEndTwoByte(size_t &end, size_t &nextBegin, bool bigEndian);
    // Moves the unread bytes to the front, grows a full buffer, reads more.
    bool refill();
    void compact();

    unsigned at(size_t i) const { return static_cast<unsigned char>(m_buffer.get()[i]); }
    bool resize(size_t size);

    struct Free
    {
        void operator()(char *p) const { std::free(p); }
    };

    LineSplit m_mode;
    int m_fd = -1;
    size_t m_block;
    std::unique_ptr<char, Free> m_buffer;
    size_t m_size = 0;
    std::uint64_t m_base = 0; // file offset of m_buffer[0]
    std::uint64_t m_limit = UINT64_MAX;
    size_t m_begin = 0; // first byte of the next line
    size_t m_end = 0;   // one past the last byte read
    size_t m_scan = 0;  // where the search for the line end goes on
    static constexpr size_t kUnknown = static_cast<size_t>(-1);
    size_t m_lfAt = kUnknown; // the first LF from m_scan on, or m_end for none
    size_t m_lineBegin = 0;
    size_t m_lineEnd = 0;
    bool m_eof = false;
    int m_errno = 0;
};

} // namespace dorvan::charset
