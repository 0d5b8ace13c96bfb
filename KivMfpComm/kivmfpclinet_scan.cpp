// Scan operations of the client; the steps live in KivScanFlow, which sees
// the client only through the ScanLink below.
#include "kivmfpclinet.h"

#include "kivcommlog.h"
#include "kivfreename.h"
#include "kivscanflow.h"
#include "kivscanlink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>

// Adapter handed to KivScanFlow: each override reads or writes the client's fields or forwards to
// its request calls, so the flow's progress lands in the client's own state. It holds only a
// reference, so it must not outlive the client; each scan method below builds one on its stack for
// the length of one flow.
class KivMfpClinet::ScanLink : public KivScanLink
{
public:
    explicit ScanLink(KivMfpClinet &client) : c(client) {}

    KivMfpMessage *request(quint16 type, const QString &json) override
    {
        // Sends a request with no file attached; the numeric type from the flow is cast back to
        // the message enum.
        return c.Request(KivMfpMsgType(type), json, QString());
    }
    KivMfpMessage *readNextReply() override
    {
        // An R7700 on libusb is read through its own reader with an 8192-byte buffer; every other
        // link reads the next reply without sending anything. readMatchingReply makes the same
        // split.
        if (c.deviceType == 2 && c.isLibUsb) {
            QByteArray data;
            unsigned short frameType = 0;
            return c.r7700LinuxUsbOnlyRead(data, 8192, frameType);
        }
        return c.RequestOnlyRead(nullptr);
    }
    QString lastError() const override { return c.lastExchangeError; }
    QString lastStoreError() const override { return c.lastStoreError; }
    void stopTask() override
    {
        // CancelScan also clears the client's cancelScan flag; the reply is owned here, only
        // logged, and freed when this scope ends.
        const std::unique_ptr<KivMfpBaseResult> reply(c.CancelScan(c.scanTaskId));
        if (reply)
            KIVCOMM_LOG_INFO("task {} cancelled: {} {}", c.scanTaskId.toStdString(), reply->ErrorCode,
                             reply->Description.toStdString());
        else
            KIVCOMM_LOG_WARN("cancel of task {} got no reply", c.scanTaskId.toStdString());
    }
    int maxQueryPolls() const override { return c.maxQueryPolls; }
    QString saveDir() const override { return c.saveDir; }
    // The exit flag stays set: a closing link ends every flow on it.
    bool cancelRequested() const override { return c.cancelScan || c.clientExit; }
    void clearCancelRequest() override { c.cancelScan = false; }
    void setTaskId(const QString &taskId) override { c.scanTaskId = taskId; }
    void keepStartReply(const KivMfpScanStartResult &start) override
    {
        // The previous copy is deleted before the new one is stored, so only the latest start
        // reply is kept and the client owns it.
        delete c.continueStartResult;
        c.continueStartResult = new KivMfpScanStartResult(start);
    }
    QString keptStartTaskId() const override
    {
        // Empty when no start reply has been kept yet.
        return c.continueStartResult ? c.continueStartResult->TaskId : QString();
    }
    void setScanFileName(const QString &name) override { c.scanFileName = name; }

    bool isR7700() const override { return c.deviceType == 2; }
    bool isMultiScan() const override { return c.isMultiScan; }
    void beginR7700Transfer() override
    {
        // Zeroing the end marker makes the first nextR7700File call send a plain request and keeps
        // r7700TransferEnded false until a reply sets it; the buffers are cleared so no bytes from
        // an earlier transfer are taken as file data.
        c.lastEndMarkerType = 0;
        c.pendingBytes.clear();
        c.pendingJson.clear();
        readAhead.clear();
    }
    KivMfpMessage *nextR7700File(const KivMfpMessage &request) override
    {
        // A copy is taken because both client calls take a non-const message pointer.
        KivMfpMessage copy = request;
        // When the last file ended with the files-follow marker, the next file is taken starting
        // from the bytes already read (readAhead) instead of sending the request again; otherwise
        // the request is sent anew.
        KivMfpMessage *reply = c.lastEndMarkerType == MsgR7700FileFollows
                                   ? c.r7700MutiGetNextFiledata(&copy, readAhead)
                                   : c.Request(&copy);
        // In a multi-scan the client's leftover bytes after this file become the start of the next
        // one; in a single scan readAhead keeps its value.
        if (c.isMultiScan)
            readAhead = c.pendingBytes;
        return reply;
    }
    bool r7700TransferEnded() const override { return c.lastEndMarkerType == MsgR7700TransferEnd; }
    void endR7700Transfer() override
    {
        c.pendingBytes.clear();
        c.pendingJson.clear();
        readAhead.clear();
    }

private:
    KivMfpClinet &c;
    // The next file's first part, taken from the client after each file.
    QByteArray readAhead;
};

KivMfpGetFileResult *KivMfpClinet::ScanFile(KivMfpScanStartParam *param, QString dir, QVector<QString> &files)
{
    if (!param)
        return nullptr;
    // saveDir is set before the flow runs because ScanLink::saveDir reads it from the client while
    // files are stored.
    saveDir = dir;
    ScanLink link(*this);
    return KivScanFlow(link, KivScanFlow::Kind::Single, param, files).runSingle();
}

KivMfpGetFileResult *KivMfpClinet::ScanFileTest(KivMfpScanStartParam *param, QVector<QString> &files)
{
    if (!param)
        return nullptr;
    // Unlike the other scan methods this one leaves saveDir as it was, so the flow sees the folder
    // of an earlier call.
    ScanLink link(*this);
    return KivScanFlow(link, KivScanFlow::Kind::Test, param, files).runTest();
}

KivMfpGetFileResult *KivMfpClinet::ScanFileContinueStart(KivMfpScanStartParam *param, QString dir,
                                                         QVector<QString> &files, QString taskId)
{
    if (!param)
        return nullptr;
    saveDir = dir;
    ScanLink link(*this);
    return KivScanFlow(link, KivScanFlow::Kind::ContinueStart, param, files).runContinueStart(taskId);
}

KivMfpGetFileResult *KivMfpClinet::ScanFileContinue(KivMfpScanStartParam *param, QString dir, QVector<QString> &files,
                                                    QString taskId)
{
    if (!param)
        return nullptr;
    saveDir = dir;
    ScanLink link(*this);
    return KivScanFlow(link, KivScanFlow::Kind::Continue, param, files).runContinue(taskId);
}

KivMfpGetFileResult *KivMfpClinet::ScanFileContinueEnd(KivMfpScanStartParam *param, QString dir,
                                                       QVector<QString> &files, QString taskId, QString modeType)
{
    if (!param)
        return nullptr;
    saveDir = dir;
    ScanLink link(*this);
    return KivScanFlow(link, KivScanFlow::Kind::End, param, files).runEnd(taskId, modeType);
}

KivMfpGetFileResult *KivMfpClinet::ScanFileR7700Modle(KivMfpScanStartResult startReply, KivMfpScanStartParam *param,
                                                      QVector<QString> &files)
{
    // Runs the R7700 steps from a start reply the caller already holds, with saveDir kept from an
    // earlier call.
    ScanLink link(*this);
    return KivScanFlow(link, KivScanFlow::Kind::Single, param, files).runR7700(startReply);
}

// Copies src to dst, where dst is an existing file or an existing folder; any other dst, or a src
// that is not a file, gives false. Only dst has its backslashes turned into slashes.
bool KivMfpClinet::copyFileToPath(QString src, QString dst, bool cover)
{
    dst.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QFileInfo source(src);
    if (!source.isFile())
        return false;
    const QFileInfo target(dst);
    if (target.isFile()) {
        // Copying a file onto itself succeeds without touching it.
        if (target.absoluteFilePath() == source.absoluteFilePath())
            return true;
        // Without cover the existing file stays, and QFile::copy then returns false since it does
        // not overwrite.
        if (cover)
            QFile::remove(dst);
        return QFile::copy(src, dst);
    }
    if (target.isDir()) {
        // Inside a folder the target name comes from KivFreeName::inFolder; whatever is at that
        // name is removed before copying, whether or not cover is set.
        const QString into = KivFreeName::inFolder(dst, source.fileName());
        if (QFileInfo(into).absoluteFilePath() == source.absoluteFilePath())
            return true;
        QFile::remove(into);
        return QFile::copy(src, into);
    }
    return false;
}
