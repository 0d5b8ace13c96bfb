#ifndef KIVSIM_SIMFRAMELOG_H
#define KIVSIM_SIMFRAMELOG_H

#include "simreceivedframe.h"

#include <QMutex>
#include <QVector>
#include <QWaitCondition>
#include <functional>

namespace kivsim {

// Every frame the device received, in order of arrival; read from any thread.
class SimFrameLog
{
public:
    using Sink = std::function<void(const SimReceivedFrame &)>;

    static constexpr int kMaxEntries = 100000; // oldest entries drop beyond this

    void append(SimReceivedFrame frame);
    QVector<SimReceivedFrame> frames() const;
    QVector<SimReceivedFrame> frames(quint16 type) const;
    int count(quint16 type) const;
    // Blocks until at least `count` frames of `type` have arrived (any type
    // for simtype::kAnyType) or the time is up.
    bool waitFor(quint16 type, int count, int timeoutMs) const;
    void clear();
    // Called on the device thread for each frame (the command line prints them).
    void setSink(Sink sink);

private:
    int countLocked(quint16 type) const;

    mutable QMutex m_mutex;
    mutable QWaitCondition m_arrived;
    QVector<SimReceivedFrame> m_frames;
    quint64 m_nextSequence = 1;
    Sink m_sink;
};

} // namespace kivsim

#endif
