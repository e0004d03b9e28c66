#include "LineSupply.h"

#include <algorithm>
#include <cassert>
#include <csignal>
#include <cstdint>
#include <pthread.h>
#include <system_error>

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

// The offset just past the line end at e (a CR LF whole).
size_t pastLineEnd(const char *data, size_t e, size_t end)
{
    return e + 1 + (data[e] == '\r' && e + 1 < end && data[e + 1] == '\n' ? 1 : 0);
}

// Counts the line ends in [from, end), a CR LF once, up to want of them:
// returns the offset just past the last one counted, or from when there is
// none, and their number in count. 64 bytes a step, each step's line ends
// counted at once, so that a batch's lines are told without a search for
// each: "a\r\nb\rc\n" holds three.
size_t pastLineEnds(const char *data, size_t from, size_t end, size_t want, size_t &count)
{
    count = 0;
    size_t past = from;
    bool crBefore = false; // the byte before p is a CR
    size_t p = from;
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const auto bytes = [](const char *at, __m128i byte) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
        return static_cast<std::uint64_t>(
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, byte))));
    };
    const auto mask = [&](const char *at, __m128i byte) {
        return bytes(at, byte) | bytes(at + 16, byte) << 16 | bytes(at + 32, byte) << 32 |
               bytes(at + 48, byte) << 48;
    };
    for (; end - p >= 64; p += 64) {
        const std::uint64_t crs = mask(data + p, cr);
        const std::uint64_t lfs = mask(data + p, lf);
        // A line ends at each CR and at each LF that follows no CR.
        std::uint64_t ends = crs | (lfs & ~(crs << 1 | (crBefore ? 1u : 0u)));
        crBefore = (crs >> 63) != 0;
        const auto n = static_cast<size_t>(__builtin_popcountll(ends));
        if (n == 0)
            continue;
        if (count + n >= want) {
            for (size_t k = want - count; k > 1; --k)
                ends &= ends - 1;
            count = want;
            return pastLineEnd(data, p + static_cast<size_t>(__builtin_ctzll(ends)), end);
        }
        count += n;
        past = pastLineEnd(data, p + 63 - static_cast<size_t>(__builtin_clzll(ends)), end);
    }
#endif
    for (; p < end; ++p) {
        const char c = data[p];
        if (c == '\r' || (c == '\n' && !crBefore)) {
            past = pastLineEnd(data, p, end);
            if (++count == want)
                return past;
        }
        crBefore = c == '\r';
    }
    return past;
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
    : m_shape{std::max<size_t>(shape.batchLines, 1), std::max<size_t>(shape.batchBytes, 1),
              std::max<size_t>(shape.ahead, 1), std::max<size_t>(shape.makers, 1)},
      m_window(static_cast<std::int64_t>(window)),
      // The first block is short: its lines' lengths size the next ones.
      m_blockBytes(std::max<size_t>(m_shape.batchBytes / 4, 1))
{
    m_keys.reserve(m_shape.makers);
    m_keys.emplace_back(options);
    // The batches that a window of full batches and the batches ahead
    // take exist from the start: the supply then allocates no more unless
    // long lines end batches early.
    const size_t batches =
        (window + m_shape.batchLines - 1) / m_shape.batchLines + m_shape.ahead + m_shape.makers + 1;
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
    assert(m_threads.empty() && "LinesAhead started twice");
    m_lines = &lines;
    m_bytes = lines.bytes();
    // Several threads only where the blocks are sized by the bytes alone:
    // forms placed after a block size the next one from those of a batch
    // keyed before, which would vary with the threads' timing.
    const size_t makers = m_bytes && m_keys.front().placesInLine() ? m_shape.makers : 1;
    if (m_bytes) {
        // A line cut by a block's end is kept here until the next batch.
        m_cut.reserve(std::max<size_t>(m_shape.batchBytes / 4, 4096));
        // While one thread keys a block, the others may make all the
        // batches ahead after it.
        m_early.reserve(m_shape.ahead + makers);
        // Nothing is placed after a block: the blocks' sizes follow from
        // the bytes alone, whatever the threads' timing.
        if (m_keys.front().placesInLine())
            m_textPerBlock.store(1024, std::memory_order_relaxed);
    }
    while (m_keys.size() < makers)
        m_keys.push_back(m_keys.front());
    m_threads.reserve(makers);
    for (LineKeyMaker &keys : m_keys) {
        try {
            m_threads.emplace_back([this, &keys] { run(keys); });
        } catch (const std::system_error &) {
            if (m_threads.empty())
                throw;
            break;
        }
    }
}

void LinesAhead::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    for (std::thread &thread : m_threads)
        if (thread.joinable())
            thread.join();
    m_current = nullptr;
    m_ended = true;
}

// Waits for room ahead of the matcher; the batch to make next, or null when
// the supply stops.
LinesAhead::Batch *LinesAhead::takeFree()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The batches being made count as ahead.
    if (m_ready.count + m_making >= m_shape.ahead) {
        m_makerWaits = true;
        m_changed.wait(lock, [this] { return m_stopping || !m_makerWaits; });
    }
    if (m_stopping)
        return nullptr;
    ++m_making;
    Batch *batch = m_free.pop();
    // Every batch is shown or ahead: the window's lines are long.
    if (!batch)
        batch = newBatch();
    return batch;
}

// Makes the batch ready for the matcher, after every batch read before it.
void LinesAhead::hand(Batch *batch)
{
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_early.push_back(batch);
        for (size_t i = 0; i < m_early.size();) {
            Batch *early = m_early[i];
            if (early->order != m_blocksReady) {
                ++i;
                continue;
            }
            m_early.erase(m_early.begin() + static_cast<std::ptrdiff_t>(i));
            i = 0;
            ++m_blocksReady;
            --m_making;
            m_made += static_cast<std::int64_t>(early->lines.size());
            early->lastLine = m_made;
            m_ready.push(early);
            wake = m_takerWaits;
        }
        if (wake)
            m_takerWaits = false;
    }
    if (wake)
        m_changed.notify_all();
}

void LinesAhead::run(LineKeyMaker &keys)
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
        Batch *batch = takeFree();
        if (!batch)
            return;
        // The batch is this thread's until it is handed on.
        if (!m_bytes) {
            batch->order = m_blocksRead++;
        } else if (!readBlock(*batch)) {
            // Another thread read the last block.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_free.push(batch);
            --m_making;
            return;
        }
        const bool last = m_bytes ? batch->last : !fill(*batch);
        if (m_bytes)
            keyLines(*batch, keys);
        hand(batch);
        if (last)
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
    prefetchForWrite(text.data() + std::min(text.size() + kTextAhead, text.capacity()));
    const auto &lines = batch.lines;
    prefetchForWrite(lines.data() + std::min(lines.size() + kLinesAhead, lines.capacity()));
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
        placed.weight = m_keys.front().MakeLine(line, batch.text, placed.place);
        batch.lines.push_back(placed);
    }
    return !batch.last;
}

// The reading turn of a batch of bytes: reads its block (after the line
// the block before cut) as its text and counts its lines; false
// when the last block was read before. One read a batch, more only while
// the block holds no whole line.
bool LinesAhead::readBlock(Batch &batch)
{
    std::lock_guard<std::mutex> turn(m_turn);
    if (m_lastRead)
        return false;
    std::string &text = batch.text;
    text.assign(m_cut);
    batch.lines.clear();
    batch.count = 0;
    batch.last = false;
    batch.begin = 0;
    size_t end = text.size(); // the bytes read
    size_t from = 0;          // the next line's first byte
    size_t searched = 0;      // no line end lies between from and here
    // The block: the bytes of a batch's lines, or less when the forms
    // placed after the block (TABs expanded, keys of their own) take their
    // share of a batch's bytes, with room to spare. Until a batch is keyed
    // the block is short.
    const size_t perBlock = m_textPerBlock.load(std::memory_order_relaxed);
    if (perBlock > 0 && m_perLine > 0) {
        const size_t share = m_shape.batchBytes / 8 * 7 * 1024 / perBlock;
        m_blockBytes = std::max<size_t>(std::min(m_perLine * m_shape.batchLines, share), 1);
    }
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
                    batch.begin = from = searched = end + 1;
            }
            end += got;
        }
        size_t counted = 0;
        const size_t past =
            pastLineEnds(text.data(), std::max(from, searched), end, m_shape.batchLines, counted);
        if (counted > 0) {
            batch.count = counted;
            from = searched = past;
            // A CR last: the LF may begin the next block.
            m_skipLf = from == end && text[end - 1] == '\r';
        } else {
            searched = end;
        }
        if (batch.count >= m_shape.batchLines || (batch.count > 0 && !m_bytesEnded))
            break;
        if (m_bytesEnded) {
            // The last line may lack a line end.
            if (from < end) {
                ++batch.count;
                from = end;
            }
            batch.last = true;
            break;
        }
    }
    m_cut.assign(text, from, end - from);
    text.resize(from);
    if (batch.count > 0)
        m_perLine = std::max<size_t>(from / batch.count, 1);
    batch.order = m_blocksRead++;
    m_lastRead = batch.last;
    return true;
}

// Places the lines that readBlock() counted, and notes the bytes of
// the forms placed after the block against the block's.
void LinesAhead::keyLines(Batch &batch, LineKeyMaker &keys)
{
    auto &lines = batch.lines;
    const size_t block = batch.text.size(); // forms placed follow it
    size_t from = batch.begin;
    for (size_t i = 0; i < batch.count; ++i) {
        // Placing a line may append to the text, which may move. The last
        // line of the bytes may end with the block, without a line end.
        const char *data = batch.text.data();
        const size_t at = static_cast<size_t>(findLineEnd(data + from, data + block) - data);
        prefetchForWrite(lines.data() + std::min(lines.size() + 16, lines.capacity()));
        // Made in place: a copy would load it back before its stores land.
        Placed &placed = lines.emplace_back();
        placed.weight = keys.PlaceLine(batch.text, from, at - from, placed.place);
        if (at < block)
            from = pastLineEnd(batch.text.data(), at, block);
    }
    if (block > 0)
        m_textPerBlock.store(std::max<size_t>(batch.text.size() * 1024 / block, 1),
                             std::memory_order_relaxed);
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
