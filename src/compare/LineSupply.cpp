#include "LineSupply.h"

#include <algorithm>
#include <cassert>
#include <csignal>
#include <pthread.h>

namespace dorvan::compare {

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
      m_window(static_cast<std::int64_t>(window))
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
        const bool more = fill(*batch);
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
