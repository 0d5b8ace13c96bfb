#ifndef PUSHSCANRECVFILE_H
#define PUSHSCANRECVFILE_H

#include "pushScanFrameReader.h"

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <memory>

class QFile;
class QTcpSocket;

// Receives one pushed file: the device connects after a scan on its own
// panel and sends one frame (see pushScanFrameReader) whose JSON names the
// file ("FileName"). The file is written as a new file directly in the target
// folder and its path reported with `over`.
//
// One receiver per accepted connection, all on the host's thread: a
// connection costs a socket and, while a file is written, that file, but no
// thread. The host creates it with the socket, sets the device address,
// connects its signals and calls start(). The receiver ends exactly once, with
// `sigRecvEnded(this)`: after `over`, or when it refuses the peer or the
// frame, when the file cannot be stored (`sigNotStored` first), when the
// connection closes early or stays idle for 30 s. A file it did not complete
// is removed. The host then deletes it (deleteLater); the receiver closes and
// releases the socket itself.
class pushScanRecvFile : public QObject
{
    Q_OBJECT
public:
    static constexpr quint16 kPushFileType = pushScanFrameReader::kPushFileType;
    static constexpr int kFirstReadSize = pushScanFrameReader::kFirstReadSize;
    static constexpr int kMaxJsonBytes = pushScanFrameReader::kMaxJsonBytes;
    static constexpr int kIdleTimeoutMs = 30000;

    pushScanRecvFile(QString dir, QTcpSocket *socket, QObject *parent = nullptr);
    ~pushScanRecvFile() override;

    static quint16 GetUint16(QByteArray &data, int index);
    static quint32 GetUint32(QByteArray &data, int index);
    // Value at a "/"-separated member path of JSON text, as text.
    static QString ParseJsonValue(const QString &json, const QString &path);
    // Whether the peer is the device, compared in plain IPv4 form; a null
    // address matches nothing.
    static bool isDeviceAddress(const QHostAddress &peer, const QHostAddress &device);
    // An IPv4 address mapped into IPv6 (a dual-stack server's view) as plain
    // IPv4; any other address as it is.
    static QHostAddress plainAddress(const QHostAddress &address);

    // Only this address may push (the device push scan serves); without one
    // every connection is refused. Set before start().
    void setDeviceAddress(const QHostAddress &device);
    // Begins receiving from this thread's event loop, so that signals the
    // host connects after the call still see everything.
    void start();
    // Tests shorten the idle time-out; the program keeps kIdleTimeoutMs.
    void setIdleTimeoutMs(int ms);
    // The file being or last written; empty before one is created.
    QString filePath() const { return strFilePath; }

signals:
    // The file is complete; carries its path.
    void over(QString strFilePath);
    // The pushed file could not be stored: no file could be created in the
    // target folder, or writing it failed. `strName` is the name it was to
    // get, `strReason` the system's reason.
    void sigNotStored(QString strName, QString strReason);
    // The receiver is done for good; the host deletes it now.
    void sigRecvEnded(pushScanRecvFile *receiver);

public slots:
    void readData();
    void slotUpdateFileName(QString strName);

private:
    enum class Stage { Head, File, Done };

    void beginReceive();
    bool takeHead();
    bool takeFileBytes();
    bool writeFileBytes(const QByteArray &bytes);
    bool createOutputFile(const QString &name);
    bool openNewFile(const QString &name, QString *error);
    void finishTransfer();
    void notStored(const QString &name, const QString &reason);
    void endReceiver();
    void abandon(const char *why);
    void onDisconnected();

    QString targetDir;
    QPointer<QTcpSocket> socket;
    QHostAddress peer;
    QHostAddress deviceAddress;
    std::unique_ptr<QFile> file;
    QString strFilePath;
    pushScanFrameReader frameReader;
    qint64 count = 0;     // file bytes written
    qint64 total = 0;     // file bytes announced
    Stage stage = Stage::Head;
    QTimer idleTimer;
    int idleTimeoutMs = kIdleTimeoutMs;
    bool started = false;
    bool ended = false;
};

#endif // PUSHSCANRECVFILE_H
