#ifndef KIVMFPCLINET_H
#define KIVMFPCLINET_H

#include "kivmfpcomm_global.h"
#include "kivmfpframe.h"
#include "kivmfpprotocol.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>
#include <atomic>
#include <memory>

class KivMfpClientBase;
class KivReceivedFile;
class KivStreamInput;

// One link to one device. Construction picks the transport from the address
// and the device family and does no I/O; every operation blocks the calling
// thread until its exchange ends and returns a new result object (owned by the
// caller) or null when no reply was obtained. Only the cancel and exit flags
// may be set from another thread while an operation runs. The exit flag ends
// a running operation at its next check: the link's waits return nothing and
// a scan flow stops as a cancel stops it, without waiting for the device.
class KIVMFPCOMM_EXPORT KivMfpClinet
{
public:
    KivMfpClinet(QString &usbDeviceName, QString &ip, int port, int dataSendType, int deviceType,
                 QStringList options = QStringList());
    ~KivMfpClinet();
    KivMfpClinet(const KivMfpClinet &) = delete;
    KivMfpClinet &operator=(const KivMfpClinet &) = delete;

    // Link
    bool ConnectDevice();
    void Disconect();
    bool IsConnected();
    void setCacelScanFlag(bool flag);
    void setClientExitFlag(bool flag);
    void setTimeOutMs(int first, int second, int third);
    QString getScanTaskID();
    QString setScanTaskID(QString taskId);
    QString getScanFileName(QString unused);
    QString setScanFileName(QString fileName);
    QString getWinUsbHandlePath();
    void creatLog(bool useSystemPath);

    // Request exchange
    KivMfpMessage *Request(KivMfpMessage *request);
    KivMfpMessage *Request(KivMfpMsgType type, const QString &json, const QString &filePath);
    KivMfpMessage *RequestOnlyRead(KivMfpMessage *unused);

    // Session operations
    KivMfpGetConfigResult *GetDeviceConfig(QString keywords, QString clientVersion);
    KivMfpGetDeviceStateResult *GetDeviceState(QString keywords, bool checkMachineState);
    KivMfpBaseResult *CancelScan(const QString &taskId);
    KivMfpPrintStartResult *PrintFile(KivMfpPrintStartParam *param, const QString &filePath);
    KivMfpCopyStartResult *StartCopy(KivMfpCopyStartParam *param);
    KivMfpBaseResult *CancelCopy(const QString &taskId);
    KivMfpBaseResult *ContinueCopy(const QString &taskId);
    KivMfpBaseResult *EndScanCopy(const QString &taskId);

    // Scan flows
    KivMfpGetFileResult *ScanFile(KivMfpScanStartParam *param, QString saveDir, QVector<QString> &files);
    KivMfpGetFileResult *ScanFileTest(KivMfpScanStartParam *param, QVector<QString> &files);
    bool copyFileToPath(QString src, QString dst, bool cover);
    KivMfpGetFileResult *ScanFileContinueStart(KivMfpScanStartParam *param, QString saveDir,
                                               QVector<QString> &files, QString taskId);
    KivMfpGetFileResult *ScanFileContinue(KivMfpScanStartParam *param, QString saveDir, QVector<QString> &files,
                                          QString taskId);
    KivMfpGetFileResult *ScanFileContinueEnd(KivMfpScanStartParam *param, QString saveDir,
                                             QVector<QString> &files, QString taskId, QString modeType);

    // R7700-family transfers
    QByteArray r7700ModelGetFileData(QByteArray &head, unsigned short &type);
    bool r7700ReadLastData(int n);
    KivMfpMessage *r7700LinuxUsbOnlyRead(QByteArray &data, unsigned int n, unsigned short &type);
    QByteArray r7700LinuxUsbReadFile(unsigned int n);
    KivMfpMessage *r7700MutiGetNextFiledata(KivMfpMessage *request, QByteArray firstData);
    KivMfpGetFileResult *ScanFileR7700Modle(KivMfpScanStartResult startReply, KivMfpScanStartParam *param,
                                            QVector<QString> &files);

    // Largest number of get-file and query passes of one scan.
    static constexpr int MaxScanPasses = 300;

private:
    // What the scan flows may do with the client; defined with the scan operations.
    class ScanLink;

    enum class ReadMode { Request, OnlyRead };
    bool writeRequest(const KivMfpMessage &request);
    KivMfpMessage *readStreamReply(ReadMode mode);
    KivMfpMessage *readLibUsbReply(ReadMode mode);
    // R7700 family: a get-file reply is a series of part frames (stream link,
    // entered once the first frame's header and JSON are read) or transfers.
    KivMfpMessage *readR7700Series(quint16 firstWireType, quint64 firstPartBytes, quint16 encoding,
                                   const QByteArray &firstJson, ReadMode mode);
    KivMfpMessage *readR7700LibUsbReply();
    // A reply whose JSON breaks the reading rule is malformed: null. A
    // get-file reply's file, when one came, is stored and its path put in the reply.
    KivMfpMessage *finishReply(quint16 type, const QByteArray &json, KivReceivedFile *file);
    // After the R7700 panel-cancel notice the device sends one more frame; it is read and dropped.
    void dropPanelCancelFollower(const KivMfpMessage &reply);
    KivMfpMessage *failed(const QString &why);
    template <typename Result>
    Result *readMatchingReply(KivMfpMsgType type, const QString &json, const char *what);
    KivMfpBaseResult *taskRequest(KivMfpMsgType type, const QString &taskId);

    KivMfpClientBase *transport = nullptr;
    QString saveDir;
    QString scanTaskId;
    bool isWzDevice = false;
    bool isLibUsb = false;
    int dataSendType = 0;
    KivMfpScanStartResult *continueStartResult = nullptr;
    int deviceType = 0;
    bool isMultiScan = false;
    QString scanFileName;
    quint16 lastEndMarkerType = 0;
    QByteArray pendingBytes;
    // JSON text of the frame whose file bytes are in pendingBytes: it names that file.
    QString pendingJson;
    std::atomic<bool> cancelScan{false};
    // Set with the transport's own flag: the scan flows end at their next check.
    std::atomic<bool> clientExit{false};
    // Stream links: bytes read ahead of the current reply, kept for the next.
    std::unique_ptr<KivStreamInput> input;
    // Longest time one reply frame may take, whatever trickles in meanwhile.
    int replyDeadlineMs = 45000;
    // The device is given a moment after an R7700 file before the next
    // request, unless it has said that its transfer is over.
    int r7700SettleMs = 50;
    // Task queries of one scan call, at one a second: 3600 is an hour.
    int maxQueryPolls = 3600;
    // Why the last exchange gave no reply, for the results the flows make.
    QString lastExchangeError;
    // The system's text when the last exchange could not store its file on
    // this computer (a full disk, a read-only folder); empty otherwise.
    QString lastStoreError;

    friend class KivMfpClinetTestAccess;
};

#endif // KIVMFPCLINET_H
