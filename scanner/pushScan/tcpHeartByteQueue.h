#ifndef TCPHEARTBYTEQUEUE_H
#define TCPHEARTBYTEQUEUE_H

#include "tcpHeartByteStore.h"
#include "tcpHeartReplyInput.h"

#include <memory>

// The heartbeat connection's bytes between arrivals: appended at the back,
// dropped from the front. Dropping moves nothing until the dropped part is
// at least half of what is held, so every byte is moved a bounded number of
// times however small the drops.
class tcpHeartByteQueue : public tcpHeartReplyInput
{
public:
    // Keeps its bytes in `store` (a plain byte array when none is given).
    explicit tcpHeartByteQueue(std::unique_ptr<tcpHeartByteStore> store = nullptr);

    void append(const QByteArray &bytes);

    int size() const override { return store->bytes().size() - head; }
    int indexOf(const QByteArray &pattern, int from) const override;
    QByteArray mid(int pos, int n) const override;
    void drop(int n) override;

private:
    std::unique_ptr<tcpHeartByteStore> store;
    int head = 0; // bytes at the front already dropped
};

#endif // TCPHEARTBYTEQUEUE_H
