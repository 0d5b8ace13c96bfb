#ifndef PUSHSCANRECVFILE_H
#define PUSHSCANRECVFILE_H

#include <QByteArray>
#include <QHostAddress>
#include <QPointer>
#include <QString>
#include <QThread>
#include <QTimer>
#include <memory>

class QDateTime;
class QFile;
class QTcpSocket;

// Receives one pushed file: the device connects after a scan on its own
// panel and sends one frame
//   AA 55 | u32 total | u16 type 0x0308 | u16 encoding | u16 J | JSON | file | 55 AA
// whose JSON names the file ("FileName"). The file is written as a new file
// directly in the target folder and its path reported with `over`.
//
// One receiver per accepted connection. The host creates it with the socket,
// connects `over` and `sigRecvEnded`, and calls start(); the thread only hands
// the work back to the receiver's own (UI) thread, where all reading and
// writing happens. The receiver ends exactly once, with `sigRecvEnded(this)`:
// after `over`, or when it refuses the peer, the frame or the file, when the
// connection closes early or stays idle for 30 s. A file it did not complete is
// removed. The host then deletes it (deleteLater); the receiver closes and
// releases the socket itself.
class pushScanRecvFile : public QThread
{
    Q_OBJECT
public:
    static constexpr quint16 kPushFileType = 0x0308;
    // The header and the JSON come within the device's first 1024 bytes.
    static constexpr int kFirstReadSize = 1024;
    static constexpr int kMaxJsonBytes = kFirstReadSize - 12;
    static constexpr int kIdleTimeoutMs = 30000;

    pushScanRecvFile(QString dir, QTcpSocket *socket, QObject *parent = nullptr);
    ~pushScanRecvFile() override;

    static quint16 GetUint16(QByteArray &data, int index);
    static quint32 GetUint32(QByteArray &data, int index);
    // Value at a "/"-separated member path of JSON text, as text.
    static QString ParseJsonValue(const QString &json, const QString &path);

    // The name a pushed file gets: the pushed name without folders, as
    // "base.ext" cut at its first two dots, when the base is a plain name and
    // the extension a picture or document type; otherwise a time-stamp name.
    static QString outputFileName(const QString &pushedName, const QDateTime &now);
    // Only the current network device may push. The host checks it too.
    static bool isCurrentDevice(const QHostAddress &peer);

    // Tests shorten the idle time-out; the program keeps kIdleTimeoutMs.
    void setIdleTimeoutMs(int ms);
    // The file being or last written; empty before one is created.
    QString filePath() const { return strFilePath; }

signals:
    // The file is complete; carries its path.
    void over(QString strFilePath);
    // The receiver is done for good; the host deletes it now.
    void sigRecvEnded(pushScanRecvFile *receiver);

public slots:
    void readData();
    void slotUpdateFileName(QString strName);

protected:
    void run() override;

private:
    enum class Stage { Header, Json, File, Done };

    void beginReceive();
    bool takeHeader();
    bool takeJson();
    bool takeFileBytes();
    bool createOutputFile(const QString &name);
    void dropArrival(const char *why);
    void finishTransfer();
    void endReceiver();
    void abandon(const char *why);
    void onDisconnected();

    QString targetDir;
    QPointer<QTcpSocket> socket;
    QHostAddress peer;
    std::unique_ptr<QFile> file;
    QString strFilePath;
    QByteArray head;      // header, then JSON
    quint16 jsonLength = 0;
    qint64 count = 0;     // file bytes written
    qint64 total = 0;     // file bytes announced
    Stage stage = Stage::Header;
    QTimer idleTimer;
    int idleTimeoutMs = kIdleTimeoutMs;
    bool ended = false;
};

#endif // PUSHSCANRECVFILE_H
