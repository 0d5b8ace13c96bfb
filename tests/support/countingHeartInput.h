#ifndef SUPPORT_COUNTINGHEARTINPUT_H
#define SUPPORT_COUNTINGHEARTINPUT_H

// Hands the heartbeat reply reader its bytes and counts, from outside the
// reader, every byte it looks at: the stretch each search passes over and the
// bytes it copies out. The count comes from the calls' own arguments and
// results, so the reader can neither skip nor shrink it. The bytes sit in the
// program's own byte queue, whose store counts, from outside the queue, every
// byte the queue writes into it: appended, or moved to the front when it
// forgets some. Once either count passes its budget the input runs dry
// (nothing left, nothing found, nothing moved), so a reader or queue whose
// work grows faster than its input stops at once instead of running for
// minutes, and the test sees that the budget was broken.
#include "pushScan/tcpHeartByteQueue.h"

#include <QtGlobal>
#include <memory>

// A plain store that counts what it is made to write.
class CountingByteStore : public tcpHeartByteStore
{
public:
    const QByteArray &bytes() const override { return buffer; }
    void append(const QByteArray &more) override
    {
        written += quint64(more.size());
        buffer.append(more);
    }
    void removeFront(int n) override
    {
        const int moving = buffer.size() - qBound(0, n, buffer.size());
        if (written + quint64(moving) > allowed) {
            written += quint64(moving);
            buffer.clear(); // past the budget nothing is moved any more
            return;
        }
        written += quint64(moving);
        buffer.remove(0, n);
    }
    void clear() override { buffer.clear(); }

    quint64 written = 0;
    quint64 allowed = 0;

private:
    QByteArray buffer;
};

class CountingHeartInput : public tcpHeartReplyInput
{
public:
    // The reader may look at `perByte` bytes for every byte handed to it and
    // `perArrival` more for every arrival (an unfinished header is read again
    // when the next piece comes); the queue may write `writesPerByte` bytes
    // into its store for every byte handed (the byte itself, and a move or
    // two of it).
    CountingHeartInput(quint64 perByte, quint64 perArrival, quint64 writesPerByte = 3)
        : bytesAllowed(perByte), arrivalAllowed(perArrival), writesAllowed(writesPerByte),
          store(new CountingByteStore), queue(std::unique_ptr<tcpHeartByteStore>(store))
    {
    }

    void append(const QByteArray &bytes)
    {
        handed += quint64(bytes.size());
        ++arrivals;
        store->allowed = writeBudget();
        queue.append(bytes);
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
    void drop(int n) override
    {
        if (!dry())
            queue.drop(n);
    }

    quint64 bytesLookedAt() const { return seen; }
    quint64 bytesWritten() const { return store->written; }
    quint64 bytesHanded() const { return handed; }
    quint64 budget() const { return bytesAllowed * handed + arrivalAllowed * arrivals; }
    quint64 writeBudget() const { return writesAllowed * handed; }
    bool overBudget() const { return seen > budget() || store->written > writeBudget(); }
    int held() const { return queue.size(); }

private:
    bool dry() const { return overBudget(); }

    quint64 bytesAllowed;
    quint64 arrivalAllowed;
    quint64 writesAllowed;
    CountingByteStore *store; // the queue's
    tcpHeartByteQueue queue;
    quint64 handed = 0;
    quint64 arrivals = 0;
    mutable quint64 seen = 0;
};

#endif // SUPPORT_COUNTINGHEARTINPUT_H
