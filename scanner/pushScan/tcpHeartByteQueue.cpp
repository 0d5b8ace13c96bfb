/*
 * Keeps a head offset over the store, so every position callers use counts from the first byte not
 * yet dropped.
 */
#include "tcpHeartByteQueue.h"

tcpHeartByteQueue::tcpHeartByteQueue(std::unique_ptr<tcpHeartByteStore> s)
    : store(s ? std::move(s) : std::make_unique<tcpHeartPlainStore>())
{
}

void tcpHeartByteQueue::append(const QByteArray &bytes)
{
    store->append(bytes);
}

int tcpHeartByteQueue::indexOf(const QByteArray &pattern, int from) const
{
    // A negative `from` is treated as 0. The store's absolute hit is turned back into a position
    // relative to head.
    const int at = store->bytes().indexOf(pattern, head + qMax(0, from));
    return at < 0 ? -1 : at - head;
}

QByteArray tcpHeartByteQueue::mid(int pos, int n) const
{
    if (pos < 0 || n <= 0 || pos >= size())
        return QByteArray();
    return store->bytes().mid(head + pos, qMin(n, size() - pos));
}

void tcpHeartByteQueue::drop(int n)
{
    head += qBound(0, n, size());
    const int held = store->bytes().size();
    if (head == held) {
        store->clear();
        head = 0;
    } else if (head >= held - head) {
        store->removeFront(head);
        head = 0;
    }
}
