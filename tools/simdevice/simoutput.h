#ifndef KIVSIM_SIMOUTPUT_H
#define KIVSIM_SIMOUTPUT_H

#include <QByteArray>
#include <QVector>
#include <memory>

namespace kivsim {

// Bytes produced piece by piece while they are written, so a large file never
// sits whole in memory.
class SimByteStream
{
public:
    virtual ~SimByteStream() = default;
    // At most maxBytes; an empty result with atEnd() false means failure.
    virtual QByteArray read(qint64 maxBytes) = 0;
    virtual bool atEnd() const = 0;
};

// One thing the connection writes, in order.
struct SimOutputItem
{
    enum class Kind { Bytes, Stream, Delay, Close };
    Kind kind = Kind::Bytes;
    QByteArray bytes;
    std::shared_ptr<SimByteStream> stream;
    int delayMs = 0;

    static SimOutputItem ofBytes(const QByteArray &b) { SimOutputItem i; i.bytes = b; return i; }
    static SimOutputItem ofStream(std::shared_ptr<SimByteStream> s) { SimOutputItem i; i.kind = Kind::Stream; i.stream = std::move(s); return i; }
    static SimOutputItem ofDelay(int ms) { SimOutputItem i; i.kind = Kind::Delay; i.delayMs = ms; return i; }
    static SimOutputItem ofClose() { SimOutputItem i; i.kind = Kind::Close; return i; }
};

// The device's whole answer to one request.
struct SimResponse
{
    QVector<SimOutputItem> items;
    bool closeAfter = false;
};

} // namespace kivsim

#endif
