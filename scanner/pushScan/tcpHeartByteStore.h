#ifndef TCPHEARTBYTESTORE_H
#define TCPHEARTBYTESTORE_H

#include <QByteArray>

// Where the heartbeat byte queue keeps its bytes. The queue moves bytes only
// through these calls, so whoever hands it a store can count the bytes it
// moves (tests do, to see that the queue's work stays linear in its input).
class tcpHeartByteStore
{
public:
    virtual ~tcpHeartByteStore() = default;

    virtual const QByteArray &bytes() const = 0;
    virtual void append(const QByteArray &more) = 0;
    // Forgets the first `n` bytes; the ones after them move to the front.
    virtual void removeFront(int n) = 0;
    virtual void clear() = 0;
};

// The store the program uses: a plain byte array.
class tcpHeartPlainStore : public tcpHeartByteStore
{
public:
    const QByteArray &bytes() const override { return buffer; }
    void append(const QByteArray &more) override { buffer.append(more); }
    void removeFront(int n) override { buffer.remove(0, n); }
    void clear() override { buffer.clear(); }

private:
    QByteArray buffer;
};

#endif // TCPHEARTBYTESTORE_H
