#pragma once
// Time bounds of the window tests that hold on a loaded machine.
//
// Every bound is multiplied by one scale factor, DORVAN_TIME_SCALE (a
// number >= 1; 1 when unset), which CI sets for the sanitizer build and
// for runs on a busy machine. A gap of the event loop is measured on the
// test's own thread without the time it waited for a processor (the
// kernel's run delay in /proc/thread-self/schedstat): what is left is the
// time the thread worked or was blocked, which is what the user of an idle
// machine would wait. The window's services also count yields and stop
// checks (ServiceCounts), a figure no load changes.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace dorvan::test {

inline double timeScale()
{
    const char *text = std::getenv("DORVAN_TIME_SCALE");
    if (text == nullptr)
        return 1;
    char *end = nullptr;
    const double scale = std::strtod(text, &end);
    return end != text && scale >= 1 ? scale : 1;
}

// A bound of ms milliseconds on this run.
inline qint64 timeBound(qint64 ms)
{
    return static_cast<qint64>(static_cast<double>(ms) * timeScale());
}

// Nanoseconds the calling thread has waited on a run queue; 0 where the
// kernel does not say.
inline qint64 runDelayNanos()
{
    std::FILE *f = std::fopen("/proc/thread-self/schedstat", "r");
    if (f == nullptr)
        return 0;
    unsigned long long onCpu = 0, waited = 0;
    const int read = std::fscanf(f, "%llu %llu", &onCpu, &waited);
    std::fclose(f);
    return read == 2 ? static_cast<qint64>(waited) : 0;
}

// Milliseconds since a start, less the time the thread waited for a processor.
class WorkClock
{
public:
    void start()
    {
        m_wall.start();
        m_delay = runDelayNanos();
    }
    bool isValid() const { return m_wall.isValid(); }
    qint64 elapsed() const
    {
        const qint64 waited = (runDelayNanos() - m_delay) / 1000000;
        return std::max<qint64>(0, m_wall.elapsed() - waited);
    }
    qint64 wallElapsed() const { return m_wall.elapsed(); }

private:
    QElapsedTimer m_wall;
    qint64 m_delay = 0;
};

// Measures how late the event loop runs while a job works: the longest gap
// between two turns of a 5 ms timer, as the WorkClock counts it (and as the
// wall clock does, for the message of a failure).
class Heartbeat : public QObject
{
public:
    Heartbeat()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            if (m_clock.isValid()) {
                m_maxGap = std::max(m_maxGap, m_clock.elapsed());
                m_maxWallGap = std::max(m_maxWallGap, m_clock.wallElapsed());
            }
            m_clock.start();
        });
    }
    void start() { m_timer.start(); }
    void stop() { m_timer.stop(); }
    qint64 maxGap() const { return m_maxGap; }
    qint64 maxWallGap() const { return m_maxWallGap; }

private:
    QTimer m_timer;
    WorkClock m_clock;
    qint64 m_maxGap = 0;
    qint64 m_maxWallGap = 0;
};

} // namespace dorvan::test
