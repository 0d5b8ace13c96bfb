#ifndef PUSHSCAN_HEARTRUN_H
#define PUSHSCAN_HEARTRUN_H

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QVector>

class thTcpHeart;

// A heartbeat run as the main window starts one: the worker on its own
// thread, started by a queued call; every signal it sends is recorded here,
// on the test's thread, in arrival order, with the time since the start.
class HeartRun : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        int devicePort = 0;       // 0: leave the worker's own choice
        QString pushPort = QStringLiteral("40001");
        bool setPort = true;
        int connectWaitMs = 0;    // 0: the protocol's waits
        int tickMs = 0;
    };

    explicit HeartRun(const Options &options);
    ~HeartRun() override;

    // Starts the thread and, unless told otherwise, the connection.
    void start(bool connectToDevice = true);
    void stop();                  // the main window's stop request

    // Event names: "con0", "con1", "con2", "disconnected", "works",
    // "lost" (not working, tell the user), "notWork" (any other false).
    QStringList events() const { return names; }
    int count(const QString &event) const { return names.count(event); }
    qint64 msAt(const QString &event) const;  // first occurrence, -1 if none
    bool waitFor(const QString &event, int timeoutMs);

private:
    void record(const QString &event);

    QThread thread;
    thTcpHeart *heart;
    QElapsedTimer clock;
    QStringList names;
    QVector<qint64> times;
};

// The report frame byte for byte, built here from the protocol's table:
// AA 55 | u32 14 + n | 10 00 | 00 00 | u16 n | JSON | 55 AA, the JSON being
// {"DeviceName":host,"Mac":mac,"PushFilePort":port} without whitespace.
QByteArray expectedReport(const QString &host, const QString &mac, const QString &port);

#endif
