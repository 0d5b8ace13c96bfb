/*
 * Scripts a device for the R7700 tests. Bytes the client writes pile up until a whole request
 * frame parses. Each parsed request is logged in sent and releases the first answer list queued
 * for its wire type. Released frames become either one byte stream or a list of whole transfers,
 * which reads drain in bounded slices or one transfer at a time; the R7700Frames helpers build the
 * device-side frames the tests queue.
 */
#include "r7700fakelink.h"

#include "kivmfpframe.h"

#include <QJsonDocument>
#include <QJsonObject>

void FakeLink::preload(const QList<QByteArray> &frames)
{
    // Takes the same path as an answered request, so a read with no request before it still finds
    // these frames.
    release(frames);
}

void FakeLink::release(const QList<QByteArray> &frames)
{
    for (const QByteArray &frame : frames) {
        // A stream joins frames so their borders vanish, while libusb keeps each frame as one
        // transfer.
        if (kind_ == Kind::Stream)
            stream_ += frame;
        else
            transfers_.append(frame);
    }
}

qint64 FakeLink::WriteData(const char *data, qint64 length)
{
    // A request split over several writes stays here until its frame is complete.
    written_.append(data, int(length));
    // Every complete request frame releases its scripted answer.
    for (;;) {
        KivMfpFrameReader reader;
        qint64 used = 0;
        // Anything short of a whole frame ends the loop and leaves its bytes for the next write.
        if (reader.feed(written_, &used) != KivMfpFrameReader::Result::FrameDone)
            break;
        written_.remove(0, int(used));
        sent.append(Sent{reader.wireType(), reader.jsonText()});
        auto queue = answers_.find(reader.wireType());
        // Each request takes only the first list queued for its type; with none queued the device
        // stays silent.
        if (queue != answers_.end() && !queue->isEmpty())
            release(queue->takeFirst());
    }
    return length;
}

QByteArray FakeLink::ReadData(qint64 length)
{
    ++reads;
    largestRead = qMax(largestRead, length);
    if (kind_ == Kind::LibUsb) {
        // An empty queue gives the repeatForever frame, or nothing if none was set.
        if (transfers_.isEmpty())
            return forever_.left(int(length));
        // Any tail beyond length is lost rather than kept for the next read.
        return transfers_.takeFirst().left(int(length));
    }
    // Example: with slice 777, length 4096 and 5000 bytes queued, this read hands out 777 bytes.
    const int n = int(qMin<qint64>(slice > 0 ? qMin<qint64>(slice, length) : length, stream_.size()));
    const QByteArray out = stream_.left(n);
    stream_.remove(0, n);
    return out;
}

namespace R7700Frames {

namespace {
QByteArray json(const QJsonObject &o)
{
    // Compact text with QJsonObject's keys in sorted order, which is the layout the tests'
    // expected JSON strings follow.
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QJsonObject fileJson(const QString &name, int size, int fileCount, int partId)
{
    return QJsonObject{{"ErrorCode", 0},      {"Description", ""}, {"ErrorDetails", ""}, {"FileName", name},
                       {"FileSize", size},    {"FileCount", fileCount}, {"PartId", partId}};
}
} // namespace

QByteArray dataFrame(const QString &name, const QByteArray &part, int fileCount, int partId, quint16 encoding)
{
    return KivMfpFrameWriter::encode(0x8305, encoding, json(fileJson(name, part.size(), fileCount, partId)), part);
}

QByteArray endOfFile(const QString &name, int fileCount, quint16 encoding)
{
    return KivMfpFrameWriter::encode(0x8305, encoding, json(fileJson(name, 0, fileCount, 0)));
}

QByteArray transferEnd(quint16 encoding)
{
    return KivMfpFrameWriter::encode(0x8309, encoding, json(QJsonObject{{"ErrorCode", 0}}));
}

QByteArray reply(quint16 wireType, const QString &text, quint16 encoding)
{
    return KivMfpFrameWriter::encode(wireType, encoding, text.toUtf8());
}

QList<QByteArray> file(const QString &name, const QByteArray &bytes, int fileCount, quint16 encoding, int partSize)
{
    QList<QByteArray> frames;
    int partId = 0;
    // PartId counts from 1. For example, 9192 bytes at 4096 give parts of 4096, 4096 and 1000 with
    // ids 1 to 3, then the end frame; no bytes give the end frame alone.
    for (int offset = 0; offset < bytes.size(); offset += partSize)
        frames.append(dataFrame(name, bytes.mid(offset, partSize), fileCount, ++partId, encoding));
    frames.append(endOfFile(name, fileCount, encoding));
    return frames;
}

QByteArray pattern(int size, int seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 state = 2166136261u ^ quint32(seed);
    for (int i = 0; i < size; ++i) {
        state = state * 1664525u + 1013904223u;
        // Each byte is the top 8 bits of a linear congruential state started from seed, so the
        // same size and seed always repeat the same bytes.
        bytes[i] = char(state >> 24);
    }
    return bytes;
}

} // namespace R7700Frames
