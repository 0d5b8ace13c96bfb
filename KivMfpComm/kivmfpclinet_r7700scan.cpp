// R7700-family scan flow: once the scan has started, ask for files until the
// device has delivered the last one, name each from the caller's pattern, and
// stop the task on errors and at the pass limit. The task state is never
// queried: the device answers each get-file request with the next file, and a
// multi-scan device sends all files in one transfer.
#include "kivmfpclinet.h"

#include "kivlog.h"
#include "kivmfpclinet_r7700naming.h"
#include "kivreceivedfile.h"
#include "kivscanflow.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <memory>

namespace {

using MessagePtr = std::unique_ptr<KivMfpMessage>;
using ResultPtr = std::unique_ptr<KivMfpGetFileResult>;

constexpr unsigned int UsbFrameBytes = 30720;

KivMfpGetFileResult *newResult(int code, const QString &description, const QString &details)
{
    auto *result = new KivMfpGetFileResult(QStringLiteral("{}"));
    result->ErrorCode = code;
    result->Description = description;
    result->ErrorDetails = details;
    return result;
}

bool renameReplacing(const QString &from, const QString &to)
{
    // rename(2) replaces an existing target in one step.
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

void stopTask(KivMfpClinet &client)
{
    const std::unique_ptr<KivMfpBaseResult> reply(client.CancelScan(client.getScanTaskID()));
    if (reply)
        KIV_LOG_INFO("R7700 task stopped: {} {}", reply->ErrorCode, reply->Description.toStdString());
    else
        KIV_LOG_WARN("R7700 task stop got no reply");
}

// The error result of a get-file reply with a non-zero code. A task cancelled
// on the device takes back the pages of this scan; any other error stops the
// task and leaves the pages received so far.
KivMfpGetFileResult *errorResult(KivMfpClinet &client, const KivMfpGetFileResult &reply, const QVector<QString> &files,
                                 int ownFrom)
{
    KivMfpGetFileResult *result = newResult(reply.ErrorCode, reply.Description, reply.ErrorDetails);
    KIV_LOG_ERROR("R7700 get-file error {}: {} {}", reply.ErrorCode, reply.Description.toStdString(),
                  reply.ErrorDetails.toStdString());
    if (reply.Description.contains(QLatin1String("Canceled"))) {
        result->ErrorCode = 9;
        result->Description.clear();
        // Only this call's pages: paths the caller listed before belong to earlier scans.
        for (int i = ownFrom; i < files.size(); ++i) {
            if (QFile::exists(files.at(i)) && !QFile::remove(files.at(i)))
                KIV_LOG_ERROR("cannot remove cancelled page {}", files.at(i).toStdString());
        }
        return result;
    }
    stopTask(client);
    return result;
}

// Moves a received page to its name from the pattern and lists it.
void storePage(KivMfpGetFileResult &file, const QString &saveDir, const QString &pattern, bool multiScan, int pass,
               QVector<QString> &files)
{
    const QString deviceName = KivReceivedFile::plainFileName(file.FileName);
    if (deviceName.isEmpty()) {
        KIV_LOG_WARN("R7700 get-file reply names no file: \"{}\"", file.FileName.toStdString());
        return;
    }
    const QDir dir(saveDir);
    const QString source = dir.filePath(deviceName);
    QString name = KivR7700Naming::pageName(pattern, deviceName, multiScan, pass);
    if (KivReceivedFile::plainFileName(name) != name) {
        KIV_LOG_ERROR("page name \"{}\" would leave the save folder; the page keeps the name {}", name.toStdString(),
                      deviceName.toStdString());
        name = deviceName;
    }
    const QString target = dir.filePath(name);
    file.FileName = target;
    if (!QFileInfo(source).isFile()) {
        KIV_LOG_ERROR("R7700 get-file reply for {} brought no file", deviceName.toStdString());
        return;
    }
    if (target == source || renameReplacing(source, target) || renameReplacing(source, target)) {
        files.append(target);
        return;
    }
    // The page is not lost: it stays, listed, under the device's name.
    KIV_LOG_ERROR("rename {} to {} failed; the page keeps its device name", source.toStdString(), target.toStdString());
    file.FileName = source;
    files.append(source);
}

} // namespace

KivMfpGetFileResult *KivMfpClinet::ScanFileR7700Modle(KivMfpScanStartResult start, KivMfpScanStartParam *param,
                                                      QVector<QString> &files)
{
    lastEndMarkerType = 0;
    pendingBytes.clear();
    pendingJson.clear();
    scanTaskId = start.TaskId;
    if (!param)
        return newResult(269, QString(), QStringLiteral("no scan parameters"));
    if (param->FileName.isEmpty())
        param->FileName = QStringLiteral("temp");

    KivMfpGetFileParam body(QStringLiteral("{}"));
    body.FileName = start.FileName;
    KivMfpMessage request(MsgGetFile, body.ToJson());
    const int ownFrom = files.size();
    QByteArray readAhead;
    QElapsedTimer elapsed;
    elapsed.start();
    const auto finish = [this](KivMfpGetFileResult *result) {
        pendingBytes.clear();
        pendingJson.clear();
        return result;
    };

    // Ends at the latest in pass MaxScanPasses + 1, which stops the task.
    for (int pass = 1;; ++pass) {
        if (cancelScan) {
            cancelScan = false;
            KIV_LOG_INFO("R7700 scan cancelled by the cancel flag");
            return finish(newResult(9, QString(), QStringLiteral("usb do cacel scan")));
        }
        MessagePtr reply(lastEndMarkerType == MsgR7700FileFollows ? r7700MutiGetNextFiledata(&request, readAhead)
                                                                  : Request(&request));
        if (isMultiScan)
            readAhead = pendingBytes;
        if (!reply)
            return finish(newResult(270, QStringLiteral("scan fail ret null "), QStringLiteral("get file over time")));

        ResultPtr file(new KivMfpGetFileResult(reply->json));
        if (file->ErrorCode != 0)
            return finish(errorResult(*this, *file, files, ownFrom));
        storePage(*file, saveDir, param->FileName, isMultiScan, pass, files);

        if (pass > MaxScanPasses || elapsed.elapsed() > KivScanFlow::MaxFetchMs) {
            KIV_LOG_ERROR("R7700 device still sending files after {} passes, {} ms; stopping the task", pass,
                          elapsed.elapsed());
            file->ErrorCode = 6;
            file->Description = QStringLiteral("scan no file");
            stopTask(*this);
            return finish(file.release());
        }
        // "FileSize" counts the bytes of one part in this family, so it
        // cannot mark the last file; FileCount and the transfer's end do.
        if (isMultiScan) {
            if (lastEndMarkerType == MsgR7700TransferEnd)
                return finish(file.release());
            if (file->PartId == 0 && reply->type == MsgPushFile) {
                // The device's notice of a cancel on its panel is followed by one more frame.
                KIV_LOG_WARN("R7700 scan cancelled on the device's panel");
                unsigned short frameType = 0;
                if (isLibUsb) {
                    QByteArray data;
                    MessagePtr dropped(r7700LinuxUsbOnlyRead(data, UsbFrameBytes, frameType));
                } else {
                    QByteArray head;
                    r7700ModelGetFileData(head, frameType);
                }
            }
            continue;
        }
        if (file->FileCount == 1)
            return finish(file.release());
    }
}
