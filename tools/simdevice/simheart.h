#ifndef KIVSIM_SIMHEART_H
#define KIVSIM_SIMHEART_H

#include "simreceivedframe.h"

#include <QByteArray>
#include <QString>

// The device's side of the push-scan link: the heartbeat reports it receives
// and the way it answers them.
namespace kivsim {

namespace simheart {
constexpr quint16 kReportType = 0x0010;    // heartbeat report of the PC
constexpr quint16 kReplyWireType = 0x8010; // the device's answer
constexpr quint16 kPushFileType = 0x0308;  // a pushed file
} // namespace simheart

// How the device answers each heartbeat report. The defaults give a plain,
// well-formed reply with the JSON "{}".
struct SimHeartReply
{
    bool silent = false;       // no answer at all
    quint16 type = simheart::kReplyWireType;
    quint16 encoding = 0;      // 0 plain, 1 JSON inverted, any other value sent as it is
    QByteArray json = "{}";
    QByteArray junkBefore;     // bytes ahead of the frame
    int extraBytes = 0;        // bytes between JSON and trailer, counted in the total
    bool wrongTrailer = false; // trailer 00 00 instead of 55 AA
    qint64 totalOverride = -1; // >= 0: the total length field as written
    int copies = 1;            // frames written together (2: two replies in one arrival)
    int splitAt = 0;           // > 0: this many bytes first, the rest after splitDelayMs
    int splitDelayMs = 100;

    static SimHeartReply silence()
    {
        SimHeartReply r;
        r.silent = true;
        return r;
    }

    // The bytes of one answer, junk and copies included.
    QByteArray bytes() const;
};

// One heartbeat report as the device received it.
struct SimHeartReport
{
    SimReceivedFrame frame;    // decoded fields (json decoded for encoding 1)
    qint64 msSinceAccept = 0;  // when its last byte arrived, from the connection's accept
    QByteArray raw;            // every byte received since the previous report, noise included

    QString deviceName() const { return frame.jsonString(QStringLiteral("DeviceName")); }
    QString mac() const { return frame.jsonString(QStringLiteral("Mac")); }
    QString pushFilePort() const { return frame.jsonString(QStringLiteral("PushFilePort")); }
};

} // namespace kivsim

#endif
