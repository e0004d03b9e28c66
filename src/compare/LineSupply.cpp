#include "LineSupply.h"

#include <algorithm>
#include <cassert>
#include <csignal>
#include <cstdint>
#include <pthread.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace dorvan::compare {

namespace {

// The first CR or LF in [p, end), or end. The 64 bytes from p are looked
// at first, at once: most lines of a source file end in them, so that the
// one branch that asks is mostly taken.
const char *findLineEnd(const char *p, const char *end)
{
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const auto ends = [&](const char *at) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
        return static_cast<std::uint64_t>(static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)))));
    };
    for (; end - p >= 64; p += 64) {
        const std::uint64_t hits =
            ends(p) | ends(p + 16) << 16 | ends(p + 32) << 32 | ends(p + 48) << 48;
        if (hits != 0)
            return p + __builtin_ctzll(hits);
    }
    for (; end - p >= 16; p += 16) {
        const std::uint64_t hits = ends(p);
        if (hits != 0)
            return p + __builtin_ctzll(hits);
    }
#endif
    while (p < end && *p != '\r' && *p != '\n')
        ++p;
    return p;
}

// Asks for a cache line that is about to be written, in the state that
// lets it be written: the line was last read on the matcher's core.
inline void prefetchForWrite(const void *p)
{
#if defined(__x86_64__)
    asm volatile("prefetchw %0" : : "m"(*static_cast<const char *>(p)));
#else
    __builtin_prefetch(p, 1);
#endif
}

} // namespace

void LinesAhead::Queue::push(Batch *batch)
{
    batch->next = nullptr;
    if (tail)
        tail->next = batch;
    else
        head = batch;
    tail = batch;
    ++count;
}

LinesAhead::Batch *LinesAhead::Queue::pop()
{
    Batch *batch = head;
    if (!batch)
        return nullptr;
    head = batch->next;
    if (!head)
        tail = nullptr;
    batch->next = nullptr;
    --count;
    return batch;
}

LinesAhead::LinesAhead(const settings::CompareOptions &options, size_t window, Shape shape)
    : m_keys(options), m_shape{std::max<size_t>(shape.batchLines, 1),
                               std::max<size_t>(shape.batchBytes, 1),
                               std::max<size_t>(shape.ahead, 1)},
      m_window(static_cast<std::int64_t>(window)),
      // The first block is short: its lines' lengths size the next ones.
      m_blockBytes(std::max<size_t>(m_shape.batchBytes / 4, 1))
{
    // The batches that a window of full batches and the batches ahead
    // take exist from the start: the supply then allocates no more unless
    // long lines end batches early.
    const size_t batches =
        (window + m_shape.batchLines - 1) / m_shape.batchLines + m_shape.ahead + 2;
    for (size_t i = 0; i < batches; ++i)
        m_free.push(newBatch());
}

LinesAhead::~LinesAhead()
{
    stop();
}

LinesAhead::Batch *LinesAhead::newBatch()
{
    m_batches.push_back(std::make_unique<Batch>());
    Batch *batch = m_batches.back().get();
    batch->text.reserve(m_shape.batchBytes + 4096);
    batch->lines.reserve(m_shape.batchLines);
    return batch;
}

void LinesAhead::start(LineSource &lines)
{
    assert(!m_thread.joinable() && "LinesAhead started twice");
    m_lines = &lines;
    m_bytes = lines.bytes();
    // A line cut by a block's end is kept here until the next batch.
    if (m_bytes)
        m_cut.reserve(std::max<size_t>(m_shape.batchBytes / 4, 4096));
    m_thread = std::thread([this] { run(); });
}

void LinesAhead::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    m_current = nullptr;
    m_ended = true;
}

void LinesAhead::run()
{
    // The stop signals go to the job's thread, whose blocked calls they are
    // meant to interrupt; the job's stop request ends this thread.
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    pthread_setname_np(pthread_self(), "dorvan-lines");
    for (;;) {
        Batch *batch = nullptr;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (m_ready.count >= m_shape.ahead) {
                m_makerWaits = true;
                m_changed.wait(lock, [this] { return m_stopping || !m_makerWaits; });
            }
            if (m_stopping)
                return;
            batch = m_free.pop();
            // Every batch is shown or ahead: the window's lines are long.
            if (!batch)
                batch = newBatch();
        }
        // The batch is this thread's until it is ready.
        const bool more = m_bytes ? fillFromBytes(*batch) : fill(*batch);
        bool wake = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_ready.push(batch);
            wake = m_takerWaits;
            m_takerWaits = false;
        }
        if (wake)
            m_changed.notify_all();
        if (!more)
            return;
    }
}

// A batch was last read on the matcher's core: its bytes a few lines on are
// asked for ahead of their writes, which would otherwise wait for them one
// cache line at a time.
void LinesAhead::prepareWrites(const Batch &batch)
{
    constexpr size_t kTextAhead = 1024;
    constexpr size_t kLinesAhead = 16;
    const std::string &text = batch.text;
    __builtin_prefetch(text.data() + std::min(text.size() + kTextAhead, text.capacity()), 1);
    const auto &lines = batch.lines;
    __builtin_prefetch(lines.data() + std::min(lines.size() + kLinesAhead, lines.capacity()), 1);
}

// Fills batch with the next lines; false when the lines ended in it.
bool LinesAhead::fill(Batch &batch)
{
    batch.text.clear();
    batch.lines.clear();
    batch.last = false;
    while (batch.lines.size() < m_shape.batchLines && batch.text.size() < m_shape.batchBytes) {
        std::string_view line;
        if (!m_lines->next(line)) {
            batch.last = true;
            break;
        }
        prepareWrites(batch);
        Placed placed;
        placed.weight = m_keys.MakeLine(line, batch.text, placed.place);
        batch.lines.push_back(placed);
    }
    m_made += static_cast<std::int64_t>(batch.lines.size());
    batch.lastLine = m_made;
    return !batch.last;
}

// Fills batch with the next lines of the bytes read, the block of bytes
// being the batch's text (after the line the last block cut); false when
// the lines ended in it. One read a batch, more only while the block holds
// no whole line.
bool LinesAhead::fillFromBytes(Batch &batch)
{
    std::string &text = batch.text;
    text.assign(m_cut);
    m_cut.clear();
    batch.lines.clear();
    batch.last = false;
    size_t end = text.size(); // the block's bytes; forms placed follow them
    size_t from = 0;          // the next line's first byte
    size_t searched = 0;      // no line end lies between from and here
    for (bool first = true;; first = false) {
        if (!m_bytesEnded) {
            // A batch reads the bytes that its lines took in the batch
            // before; a line longer than that doubles the block.
            const size_t room = !first               ? std::max(end, m_blockBytes)
                                : m_blockBytes > end ? m_blockBytes - end
                                                     : m_blockBytes / 8 + 1;
            text.resize(end + room);
            const size_t got = m_bytes->read(text.data() + end, room);
            text.resize(end + got);
            m_bytesEnded = got == 0;
            if (got > 0 && m_skipLf) {
                // The block before ended with a CR (and so with a line).
                assert(from == end && "a CR ended the block before");
                m_skipLf = false;
                if (text[end] == '\n')
                    from = searched = end + 1;
            }
            end += got;
        }
        from = splitLines(batch, from, end, searched);
        if (batch.lines.size() >= m_shape.batchLines || (!batch.lines.empty() && !m_bytesEnded))
            break;
        if (m_bytesEnded) {
            // The last line may lack a line end.
            if (from < end) {
                Placed placed;
                placed.weight = m_keys.PlaceLine(text, from, end - from, placed.place);
                batch.lines.push_back(placed);
                from = end;
            }
            batch.last = true;
            break;
        }
    }
    m_cut.assign(text, from, end - from);
    if (!batch.lines.empty()) {
        // The next block: the bytes of a batch's lines, or less when the
        // forms placed after the block (TABs expanded, keys of their own)
        // take their share of a batch's bytes, with room to spare.
        const size_t perLine = std::max<size_t>(from / batch.lines.size(), 1);
        const size_t share =
            m_shape.batchBytes / 8 * 7 * std::max<size_t>(end, 1) / std::max(text.size(), end);
        m_blockBytes = std::max<size_t>(std::min(perLine * m_shape.batchLines, share), 1);
    }
    m_made += static_cast<std::int64_t>(batch.lines.size());
    batch.lastLine = m_made;
    return !batch.last;
}

// Places the lines that end in the batch's text before end, from from on,
// until the batch holds its lines; returns where the next line begins.
// searched: no line end lies between from and it (a long line is searched
// once, however many reads it takes).
size_t LinesAhead::splitLines(Batch &batch, size_t from, size_t end, size_t &searched)
{
    auto &lines = batch.lines;
    while (lines.size() < m_shape.batchLines) {
        // Placing a line may append to the text, which may move.
        const char *data = batch.text.data();
        const char *stop = findLineEnd(data + std::max(from, searched), data + end);
        if (stop == data + end) {
            searched = end;
            break;
        }
        const size_t at = static_cast<size_t>(stop - data);
        size_t next = at + 1;
        if (*stop == '\r') {
            if (next == end)
                m_skipLf = true; // the LF may begin the next block
            else if (data[next] == '\n')
                ++next;
        }
        prefetchForWrite(lines.data() + std::min(lines.size() + 16, lines.capacity()));
        // Made in place: a copy would load it back before its stores land.
        Placed &placed = lines.emplace_back();
        placed.weight = m_keys.PlaceLine(batch.text, from, at - from, placed.place);
        from = searched = next;
    }
    return from;
}

// Takes the next batch made, waiting for it; false when the lines have
// ended or the supply was stopped.
bool LinesAhead::takeNext()
{
    if (m_current && m_current->last) {
        m_ended = true;
        return false;
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_ready.count == 0) {
        m_takerWaits = true;
        m_changed.wait(lock, [this] { return m_stopping || m_ready.count > 0; });
    }
    if (m_ready.count == 0) {
        m_ended = true;
        return false;
    }
    m_current = m_ready.pop();
    // A waiting thread is woken once half the batches ahead are taken:
    // one wake-up for several batches.
    const bool wake = m_makerWaits && m_ready.count <= m_shape.ahead / 2;
    if (wake)
        m_makerWaits = false;
    lock.unlock();
    if (wake)
        m_changed.notify_all();
    m_shown.push(m_current);
    m_at = 0;
    return true;
}

// The entry just taken took the window's slot of line m_taken - m_window:
// the batches up to that line are shown no more.
void LinesAhead::release()
{
    while (m_shown.head != m_current && m_shown.head->lastLine <= m_taken - m_window) {
        Batch *batch = m_shown.pop();
        std::lock_guard<std::mutex> lock(m_mutex);
        m_free.push(batch);
    }
}

void LinesAhead::skip(size_t count)
{
    assert(m_current && count <= m_current->lines.size() - m_at && "skip past the lines at hand");
    m_at += count;
    m_taken += static_cast<std::int64_t>(count);
    if (m_shown.head != m_current)
        release();
}

bool LinesAhead::next(LineEntry &entry, std::int64_t &weight)
{
    for (;;) {
        if (m_current && m_at < m_current->lines.size()) {
            const Placed &placed = m_current->lines[m_at++];
            entry.show(m_current->text, placed.place);
            weight = placed.weight;
            ++m_taken;
            if (m_shown.head != m_current)
                release();
            return true;
        }
        if (m_ended || !takeNext())
            return false;
    }
}

} // namespace dorvan::compare
