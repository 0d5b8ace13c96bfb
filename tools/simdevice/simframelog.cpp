/*
 * Keeps a capped, mutex-guarded list of received frames that any thread may read or wait on.
 * append stamps a sequence number, stores the frame and wakes waitFor callers, then hands the
 * frame to the optional sink outside the lock.
 */
#include "simframelog.h"

#include "simscript.h"

#include <QElapsedTimer>

namespace kivsim {

void SimFrameLog::append(SimReceivedFrame frame)
{
    Sink sink;
    {
        QMutexLocker lock(&m_mutex);
        // Numbered under the lock, so numbers rise in arrival order and keep rising after trimming
        // or clear.
        frame.sequence = m_nextSequence++;
        if (m_frames.size() >= kMaxEntries)
            m_frames.removeFirst();
        m_frames.append(frame);
        // The sink is copied here and called after unlocking, so it may read this log without
        // deadlocking.
        sink = m_sink;
    }
    m_arrived.wakeAll();
    if (sink)
        sink(frame);
}

QVector<SimReceivedFrame> SimFrameLog::frames() const
{
    QMutexLocker lock(&m_mutex);
    return m_frames;
}

QVector<SimReceivedFrame> SimFrameLog::frames(quint16 type) const
{
    QMutexLocker lock(&m_mutex);
    QVector<SimReceivedFrame> out;
    for (const SimReceivedFrame &f : m_frames)
        if (f.type == type)
            out.append(f);
    return out;
}

int SimFrameLog::countLocked(quint16 type) const
{
    if (type == simtype::kAnyType)
        return m_frames.size();
    int n = 0;
    for (const SimReceivedFrame &f : m_frames)
        n += f.type == type ? 1 : 0;
    return n;
}

int SimFrameLog::count(quint16 type) const
{
    QMutexLocker lock(&m_mutex);
    return countLocked(type);
}

bool SimFrameLog::waitFor(quint16 type, int count, int timeoutMs) const
{
    QElapsedTimer timer;
    timer.start();
    QMutexLocker lock(&m_mutex);
    while (countLocked(type) < count) {
        // Recomputed on each pass, because a wake may bring a frame of another type: with 500 ms
        // allowed and 320 gone, it waits at most 180 more.
        const qint64 left = timeoutMs - timer.elapsed();
        if (left <= 0)
            return false;
        m_arrived.wait(&m_mutex, quint64(left));
    }
    return true;
}

void SimFrameLog::clear()
{
    QMutexLocker lock(&m_mutex);
    m_frames.clear();
}

void SimFrameLog::setSink(Sink sink)
{
    QMutexLocker lock(&m_mutex);
    m_sink = std::move(sink);
}

} // namespace kivsim
