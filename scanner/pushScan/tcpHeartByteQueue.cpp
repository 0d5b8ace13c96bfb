#include "tcpHeartByteQueue.h"

void tcpHeartByteQueue::append(const QByteArray &bytes)
{
    buffer.append(bytes);
}

int tcpHeartByteQueue::indexOf(const QByteArray &pattern, int from) const
{
    const int at = buffer.indexOf(pattern, head + qMax(0, from));
    return at < 0 ? -1 : at - head;
}

QByteArray tcpHeartByteQueue::mid(int pos, int n) const
{
    if (pos < 0 || n <= 0 || pos >= size())
        return QByteArray();
    return buffer.mid(head + pos, qMin(n, size() - pos));
}

void tcpHeartByteQueue::drop(int n)
{
    head += qBound(0, n, size());
    if (head == buffer.size()) {
        buffer.clear();
        head = 0;
    } else if (head >= buffer.size() - head) {
        buffer.remove(0, head);
        head = 0;
    }
}
