#ifndef SUPPORT_COUNTINGHEARTINPUT_H
#define SUPPORT_COUNTINGHEARTINPUT_H

// Hands the heartbeat reply reader its bytes and counts, from outside the
// reader, every byte it looks at: the stretch each search passes over and the
// bytes it copies out. The count comes from the calls' own arguments and
// results, so the reader can neither skip nor shrink it. Once the count passes
// a budget the input runs dry (nothing left, nothing found), so a reader whose
// work grows faster than its input stops at once instead of running for
// minutes, and the test sees that the budget was broken.
#include "pushScan/tcpHeartByteQueue.h"

#include <QtGlobal>

class CountingHeartInput : public tcpHeartReplyInput
{
public:
    // The reader may look at `perByte` bytes for every byte handed to it and
    // `perArrival` more for every arrival (an unfinished header is read again
    // when the next piece comes).
    CountingHeartInput(quint64 perByte, quint64 perArrival) : bytesAllowed(perByte), arrivalAllowed(perArrival) {}

    void append(const QByteArray &bytes)
    {
        queue.append(bytes);
        handed += quint64(bytes.size());
        ++arrivals;
    }

    int size() const override { return dry() ? 0 : queue.size(); }
    int indexOf(const QByteArray &pattern, int from) const override
    {
        if (dry())
            return -1;
        const int start = qBound(0, from, queue.size());
        const int at = queue.indexOf(pattern, start);
        seen += quint64(at < 0 ? queue.size() - start : at - start + pattern.size());
        return at;
    }
    QByteArray mid(int pos, int n) const override
    {
        if (dry())
            return QByteArray();
        const QByteArray bytes = queue.mid(pos, n);
        seen += quint64(bytes.size());
        return bytes;
    }
    void drop(int n) override { queue.drop(n); }

    quint64 bytesLookedAt() const { return seen; }
    quint64 bytesHanded() const { return handed; }
    quint64 budget() const { return bytesAllowed * handed + arrivalAllowed * arrivals; }
    bool overBudget() const { return seen > budget(); }
    int held() const { return queue.size(); }

private:
    bool dry() const { return overBudget(); }

    tcpHeartByteQueue queue;
    quint64 bytesAllowed;
    quint64 arrivalAllowed;
    quint64 handed = 0;
    quint64 arrivals = 0;
    mutable quint64 seen = 0;
};

#endif // SUPPORT_COUNTINGHEARTINPUT_H
