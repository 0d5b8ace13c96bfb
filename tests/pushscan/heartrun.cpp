/*
 * Runs a heartbeat worker on its own thread and records each of its signals, by name and time, on
 * the test's thread. The constructor wires the signals and moves the worker. `start` starts the
 * clock and thread and queues the connection. The destructor either deletes a worker that never
 * started or stops it and waits for the thread. `expectedReport` builds the report frame a test
 * compares against.
 */
#include "heartrun.h"

#include "eventwait.h"
#include "pushScan/thTcpHeart.h"

HeartRun::HeartRun(const Options &o) : heart(new thTcpHeart(QStringLiteral("127.0.0.1")))
{
    if (o.devicePort > 0)
        heart->setDevicePort(o.devicePort);
    if (o.setPort)
        heart->setPort(o.pushPort);
    if (o.connectWaitMs > 0 || o.tickMs > 0)
        heart->setTimingForTests(o.connectWaitMs, o.tickMs);
    connect(heart, &thTcpHeart::signalTcpHeartConToSer, this, [this](int s) { record(QStringLiteral("con%1").arg(s)); });
    connect(heart, &thTcpHeart::signalDisconnectedToServer, this, [this] { record(QStringLiteral("disconnected")); });
    connect(heart, &thTcpHeart::signalTcpHeartNotWork, this, [this](bool works, bool tell) {
        record(works ? QStringLiteral("works") : tell ? QStringLiteral("lost") : QStringLiteral("notWork"));
    });
    // Deleting on `finished` runs the delete in the worker's thread after `quit`; the destructor's
    // `wait` lets it happen before `thread` is destroyed.
    connect(&thread, &QThread::finished, heart, &QObject::deleteLater);
    heart->moveToThread(&thread);
}

HeartRun::~HeartRun()
{
    // A valid clock means `start` ran, so the worker now belongs to the other thread.
    if (!clock.isValid()) {
        delete heart; // never moved on: its thread was not started
        return;
    }
    stop();
    thread.quit();
    thread.wait();
}

void HeartRun::start(bool connectToDevice)
{
    // The clock starts before the thread, so every recorded time counts from this call.
    clock.start();
    thread.start();
    if (connectToDevice)
        QMetaObject::invokeMethod(heart, &thTcpHeart::connectedToServer, Qt::QueuedConnection);
}

void HeartRun::stop()
{
    if (thread.isRunning())
        QMetaObject::invokeMethod(heart, &thTcpHeart::slotStopTcpHeart, Qt::QueuedConnection);
}

qint64 HeartRun::msAt(const QString &event) const
{
    const int i = names.indexOf(event);
    // `names` and `times` are appended together, so the same index gives an event's time; only the
    // first occurrence is found.
    return i < 0 ? -1 : times.at(i);
}

bool HeartRun::waitFor(const QString &event, int timeoutMs)
{
    return waitUntil([&] { return names.contains(event); }, timeoutMs);
}

void HeartRun::record(const QString &event)
{
    names.append(event);
    times.append(clock.isValid() ? clock.elapsed() : 0);
}

namespace {
QByteArray jsonString(const QString &text)
{
    QByteArray out = "\"";
    // Only quote and backslash are escaped; other UTF-8 bytes go through as they are.
    for (const char c : text.toUtf8()) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

void appendLe(QByteArray &out, quint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += char((value >> (8 * i)) & 0xFF);
}
} // namespace

QByteArray expectedReport(const QString &host, const QString &mac, const QString &port)
{
    const QByteArray json = "{\"DeviceName\":" + jsonString(host) + ",\"Mac\":" + jsonString(mac)
                            + ",\"PushFilePort\":" + jsonString(port) + "}";
    QByteArray frame("\xAA\x55", 2);
    // 14 counts every frame byte besides the JSON (magic 2, length 4, 2, 2, JSON length 2, trailer
    // 2), so a 40-byte JSON gives 54, the whole frame's size.
    appendLe(frame, quint32(14 + json.size()), 4);
    appendLe(frame, 16, 2);
    appendLe(frame, 0, 2);
    appendLe(frame, quint32(json.size()), 2);
    frame += json;
    frame += QByteArray("\x55\xAA", 2);
    return frame;
}
