#ifndef R7700FAKELINK_H
#define R7700FAKELINK_H

#include "kivmfpclientbase.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QVector>

// A scripted device link for the R7700 tests. Request frames written by the
// client are parsed and logged; each complete request releases the next
// scripted answer queued for its type. A stream link hands out bytes (at most
// `slice` at a time when set); a libusb link hands out one queued transfer
// per read. An empty queue is a silent device.
class FakeLink : public KivMfpClientBase
{
public:
    enum class Kind { Stream, LibUsb };
    explicit FakeLink(Kind kind) : kind_(kind) {}

    // Answer to the next request of `requestType` (a frame each for libusb).
    void answer(quint16 requestType, const QList<QByteArray> &frames) { answers_[requestType].append(frames); }
    // Answers that are there before any request.
    void preload(const QList<QByteArray> &frames);
    // Once everything queued is read, hand out this transfer forever.
    void repeatForever(const QByteArray &frame) { forever_ = frame; }

    struct Sent {
        quint16 type;
        QString json;
    };
    QVector<Sent> sent;
    int slice = 0;
    qint64 largestRead = 0;
    int reads = 0;
    bool drained() const { return stream_.isEmpty() && transfers_.isEmpty(); }

    QString getDevicePath() override { return QStringLiteral("fake"); }
    bool setClientExit(bool) override { return true; }
    qint64 WriteData(const char *data, qint64 length) override;
    QByteArray ReadData(qint64 length) override;
    bool ConnectDevice() override { return true; }
    bool Disconect() override { return true; }
    bool waitForReadyRead() override { return kind_ == Kind::LibUsb || !stream_.isEmpty(); }
    void setTimeOut(int, int, int) override {}

private:
    void release(const QList<QByteArray> &frames);

    Kind kind_;
    QHash<quint16, QList<QList<QByteArray>>> answers_;
    QByteArray written_;
    QByteArray stream_;
    QList<QByteArray> transfers_;
    QByteArray forever_;
};

// R7700 frames as the device sends them (parts raw, JSON in `encoding`).
namespace R7700Frames {
QByteArray dataFrame(const QString &name, const QByteArray &part, int fileCount, int partId, quint16 encoding);
QByteArray endOfFile(const QString &name, int fileCount, quint16 encoding);
QByteArray transferEnd(quint16 encoding);
QByteArray reply(quint16 wireType, const QString &json, quint16 encoding = 0);
// A whole file: parts of `partSize` bytes, a shorter last part, the end frame.
QList<QByteArray> file(const QString &name, const QByteArray &bytes, int fileCount, quint16 encoding,
                       int partSize = 4096);
// Deterministic bytes that differ from file to file.
QByteArray pattern(int size, int seed);
} // namespace R7700Frames

#endif // R7700FAKELINK_H
