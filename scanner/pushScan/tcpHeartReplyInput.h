#ifndef TCPHEARTREPLYINPUT_H
#define TCPHEARTREPLYINPUT_H

#include <QByteArray>

// The bytes of one heartbeat connection that the reply reader has not taken
// yet, oldest first. The reader sees them only through these calls, so the
// bytes it looks at can be counted by whoever hands it the input.
class tcpHeartReplyInput
{
public:
    virtual ~tcpHeartReplyInput() = default;

    virtual int size() const = 0;
    // Position of the first occurrence of `pattern` at or after `from`; -1
    // when there is none.
    virtual int indexOf(const QByteArray &pattern, int from) const = 0;
    // Up to `n` bytes from `pos`.
    virtual QByteArray mid(int pos, int n) const = 0;
    // Forgets the first `n` bytes (all of them when there are fewer).
    virtual void drop(int n) = 0;
};

#endif // TCPHEARTREPLYINPUT_H
