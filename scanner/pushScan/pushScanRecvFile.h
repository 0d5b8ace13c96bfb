#ifndef PUSHSCANRECVFILE_H
#define PUSHSCANRECVFILE_H

#include "pushScanFrameReader.h"
#include "pushScanLimits.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <memory>

class QTcpSocket;
class pushScanOutputFile;

// Receives one pushed file: the device connects after a scan on its own
// panel and sends one frame (see pushScanFrameReader) whose JSON names the
// file ("FileName"). The target folder is made when it is missing; the file
// is written under a hidden temporary name in it, takes its own name (a new
// one: nothing is replaced) once every byte has come and is safe on the
// disk, and its path is reported with `over`.
//
// One receiver per accepted connection, all on the host's thread: a
// connection costs a socket and, while a file is written, that file, but no
// thread. The host creates it with the socket, sets the device address,
// connects its signals and calls start(). The receiver ends exactly once, with
// `sigRecvEnded(this)`: after `over`, or when it refuses the peer or the
// frame, when the file cannot be stored (`sigFolderNotMade` or `sigNotStored`
// first), when the connection closes early, when the peer is too slow (no
// complete header within the header deadline, or fewer file bytes in a window
// than the limits ask; arrivals do not restart these clocks) and when the
// host has it give way to a waiting connection. A file it did not complete
// is removed, and no file it did not complete ever stood under a page name.
// The host then deletes it (deleteLater); the receiver closes and releases
// the socket itself.
class pushScanRecvFile : public QObject
{
    Q_OBJECT
public:
    static constexpr quint16 kPushFileType = pushScanFrameReader::kPushFileType;
    static constexpr int kFirstReadSize = pushScanFrameReader::kFirstReadSize;
    static constexpr int kMaxJsonBytes = pushScanFrameReader::kMaxJsonBytes;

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
    // The address the connection came from, as the host saw it on accepting
    // it: a connection that waited for its receiver may have been closed by
    // its peer since, and its socket no longer tells. Set before start().
    void setPeerAddress(const QHostAddress &address);
    // Begins receiving from this thread's event loop, so that signals the
    // host connects after the call still see everything.
    void start();
    // The deadlines this receiver keeps; set before start().
    void setLimits(const pushScanLimits &limits);
    // The path the file took once complete; empty before.
    QString filePath() const { return strFilePath; }
    // Whether the header and the JSON have come.
    bool headComplete() const { return stage != Stage::Head; }
    // Time since start(); 0 before.
    qint64 runningMs() const { return clock.isValid() ? clock.elapsed() : 0; }
    // Whether its peer has sent bytes this receiver has not read yet.
    bool hasUnreadBytes() const;
    // File bytes per second in the current rate window, or in the last one
    // while the current one is younger than a second; -1 before the header.
    qint64 bytesPerSecond() const;
    // The rate its peer keeps, as bytesPerSecond() with the bytes that have
    // come and wait to be read counted too (a busy event loop does not make
    // a fast peer slow), once the file has been coming for a second; before
    // that only a rate far below the pace, over at least a quarter second.
    // -1 when it cannot be told yet, and before the header.
    qint64 measuredBytesPerSecond() const;
    // How long the rest of the file will take at the rate it comes (a file
    // begun too recently to tell is given the limits' pace), in ms; -1
    // before the header.
    qint64 expectedRemainingMs() const;
    // File bytes written so far, and announced.
    qint64 receivedBytes() const { return count; }
    qint64 announcedBytes() const { return total; }
    // Ends the receiver so that a waiting connection can have its place;
    // `why` says why this one (logged with its peer).
    void giveWay(const QString &why);

signals:
    // The file is complete; carries its path.
    void over(QString strFilePath);
    // The pushed file could not be stored: no file could be created in the
    // target folder, or writing it failed. `strName` is the name it was to
    // get, `strReason` the system's reason.
    void sigNotStored(QString strName, QString strReason);
    // The pushed file could not be stored because the target folder, which
    // was missing, cannot be made: `strFolder` is that folder, `strReason`
    // the system's reason.
    void sigFolderNotMade(QString strName, QString strFolder, QString strReason);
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
    bool createOutputFile();
    bool publishFile();
    bool publishAs(const QString &name, QString *error);
    void finishTransfer();
    void notStored(const QString &reason);
    void folderNotMade(const QString &folder, const QString &reason);
    bool reportOnce();
    void discardFile();
    void endReceiver();
    void abandon(const QString &why);
    void onDisconnected();
    void checkRate();

    QString targetDir;
    QPointer<QTcpSocket> socket;
    QHostAddress peer;
    QHostAddress deviceAddress;
    std::unique_ptr<pushScanOutputFile> file;
    QString pushName;    // the name the file is to take
    QString strFilePath; // the name it took
    pushScanFrameReader frameReader;
    qint64 count = 0;     // file bytes written
    qint64 total = 0;     // file bytes announced
    qint64 windowStart = 0; // `count` when the rate window began
    qint64 lastWindowBytes = -1; // file bytes in the last whole window
    QElapsedTimer windowClock;
    QElapsedTimer fileClock;
    Stage stage = Stage::Head;
    pushScanLimits limits;
    QElapsedTimer clock;
    QTimer headTimer;
    QTimer rateTimer;
    bool started = false;
    bool ended = false;
};

#endif // PUSHSCANRECVFILE_H
