#ifndef KIVSIM_SIMPUSHCLIENT_H
#define KIVSIM_SIMPUSHCLIENT_H

#include "simheart.h"
#include "simjobthread.h"

#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <QVector>
#include <atomic>
#include <memory>

namespace kivsim {

// One file push as the device sends it after a scan on its own panel: it
// connects to the PC's push port and writes one 0x0308 frame
//   AA 55 | u32 total | u16 type | u16 encoding | u16 J | JSON | file | 55 AA
// Everything can be bent for tests: the magic, the type, the total, a padded
// JSON, the pieces the bytes are written in, a connection dropped early.
struct SimPushPlan
{
    quint16 port = 0;
    QHostAddress target = QHostAddress(QHostAddress::LocalHost); // loopback only
    QHostAddress source = QHostAddress(QHostAddress::LocalHost); // any 127.x.y.z

    QByteArray magic = QByteArray("\xAA\x55", 2);
    quint16 type = simheart::kPushFileType;
    quint16 encoding = 0;      // written as it is; the JSON travels plain
    QByteArray json;           // whole JSON text; see fileNameJson
    int jsonPadTo = 0;         // spaces appended to the JSON up to this length
    qint64 totalOverride = -1; // >= 0: the total length field as written

    QByteArray data;           // file bytes from memory ...
    QString filePath;          // ... or streamed from this file
    bool trailer = true;
    QByteArray surplus;        // written after the trailer
    qint64 stopAfterBytes = -1;// >= 0: close after this many bytes of the frame

    QVector<int> pieces;       // sizes of successive writes, the last repeating; empty: large chunks
    int pieceDelayMs = 0;      // pause between pieces, so each arrives on its own
    int holdOpenMs = 0;        // wait this long after the last byte before closing

    // {"FileName":"<name>"}, with standard escaping.
    static QByteArray fileNameJson(const QString &name);
};

struct SimPushResult
{
    bool connected = false;
    bool complete = false;     // every planned byte was written
    qint64 bytesSent = 0;
    bool peerClosed = false;   // the receiver closed the connection before this side let go
    QString error;
};

// Runs one push on a thread of its own, so the caller's event loop (where the
// receiver under test lives) keeps running.
class SimPushClient
{
public:
    SimPushClient();
    ~SimPushClient();          // waits for the push to end
    SimPushClient(const SimPushClient &) = delete;
    SimPushClient &operator=(const SimPushClient &) = delete;

    // False when a push is still running or the plan is refused (not loopback).
    bool start(const SimPushPlan &plan);
    bool isFinished() const;
    // Blocks this thread; false when the push has not ended in time.
    bool wait(int timeoutMs);
    SimPushResult result() const;

    // The whole frame of a plan in memory (small plans; for checks in tests).
    static QByteArray frameBytes(const SimPushPlan &plan);
    static bool isLoopback(const QHostAddress &address);

private:
    SimJob<SimPushResult> m_job;
};

} // namespace kivsim

#endif
