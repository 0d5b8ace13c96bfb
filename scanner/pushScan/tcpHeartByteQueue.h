#ifndef TCPHEARTBYTEQUEUE_H
#define TCPHEARTBYTEQUEUE_H

#include "tcpHeartReplyInput.h"

// The heartbeat connection's bytes between arrivals: appended at the back,
// dropped from the front. Dropping moves nothing until the dropped part is
// at least half of what is held, so every byte is moved a bounded number of
// times however small the drops.
class tcpHeartByteQueue : public tcpHeartReplyInput
{
public:
    void append(const QByteArray &bytes);

    int size() const override { return buffer.size() - head; }
    int indexOf(const QByteArray &pattern, int from) const override;
    QByteArray mid(int pos, int n) const override;
    void drop(int n) override;

private:
    QByteArray buffer;
    int head = 0; // bytes at the front already dropped
};

#endif // TCPHEARTBYTEQUEUE_H
