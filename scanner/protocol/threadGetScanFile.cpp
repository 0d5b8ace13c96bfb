/*
 * Runs one scan on a device client of its own and reports the result by signals. init splits the
 * ';'-separated device info into connect type, address and USB name, and copies the request
 * fields. startThreadTask runs doScan, which connects and picks a one-shot or continuous-scan call
 * from NextScanDialog, OriginalSource and strScanMode; it then emits sendScanFinish and
 * sendThreadScanTime. strScanMode, set by getScanContinueUiResult, is cleared by any non-null
 * reply, while scanTaskId carries a continuous batch from call to call.
 */
#include "threadGetScanFile.h"

#include "common/kivLog.h"
#include "common/wekcommon.h"
#include "devicePort.h"

#include <QDateTime>
#include <QMetaType>
#include <memory>

#include "kivmfpclinet.h"

namespace {
const QString kTimeFormat = QStringLiteral("hh:mm:ss.zzz");
const QString kUnknownFailure = QStringLiteral("扫描失败、错误未知");
// Waits for the device's USB link to settle before and after use.
constexpr int kUsbSettleMs = 100;
// Pause after a Windows USB client is freed on success, before the finish signal.
constexpr int kUsbReleaseMs = 50;
// With this code the reply is reported through finish(false, true, …), with the continue flag set
// and the file format left as sent.
constexpr int kContinueBatchDone = 1282;
// With empty ErrorDetails, this code selects a fixed message instead of the device's description.
constexpr int kCancelled = 9;
} // namespace

// Fills the fields under the mutex. iSafeDevice is 1 or 0 from the device info. pScanStartParam is
// built from an empty JSON object and owned until the destructor. lstPar holds a single option,
// yes or no.
threadGetScanFile::threadGetScanFile(const QString &deviceInfo, QObject *parent) : QObject(parent)
{
    QMutexLocker lock(&mutex);
    strDevInfo = deviceInfo;
    iSafeDevice = wekCommon::checkIsSafeDevice(strDevInfo) ? 1 : 0;
    if (iSafeDevice == 1)
        KIV_LOG_INFO("is safe device");
    pScanStartParam = new KivMfpScanStartParam(QStringLiteral("{}"));
    // Registered so the file list can travel in queued signals such as sendScanFinish.
    qRegisterMetaType<QVector<QString>>("QVector<QString>");
    lstPar = QStringList{wekCommon::getLogUseSysPath() ? QStringLiteral("yes") : QStringLiteral("no")};
}

threadGetScanFile::~threadGetScanFile()
{
    if (pClient) {
        pClient->Disconect();
        delete pClient;
        pClient = nullptr;
    }
    delete pScanStartParam;
}

// Always returns true, and param must not be null. A network text takes field 2 as the address.
// Any other type waits kUsbSettleMs, then takes field 1 as the address and field 2 as the USB
// name. Example: "T;a;b" gives ipAddr a and usbName b; a missing field becomes an empty string
// through value().
bool threadGetScanFile::init(KivMfpScanStartParam *param, const QString &dstPath)
{
    strDstPath = dstPath;
    const QStringList fields = strDevInfo.split(QLatin1Char(';'), Qt::KeepEmptyParts);
    strConnectType = fields.value(0);
    if (strConnectType == NET_CONNECT) {
        ipAddr = fields.value(2);
    } else {
        wekCommon::kivSleepMs(kUsbSettleMs);
        ipAddr = fields.value(1);
        usbName = fields.value(2);
    }
    devicePort = kivDevicePort::portFor(ipAddr);
    KIV_LOG_INFO("connect type {} ip {} usb {} port {}", strConnectType, ipAddr, usbName, devicePort);

    // Copied field by field into the owned request, so param stays the caller's. Fields not listed
    // keep the request's earlier values.
    KivMfpScanStartParam &request = *pScanStartParam;
    request.ClientVersion = param->ClientVersion;
    request.ColorMode = param->ColorMode;
    request.Compression = param->Compression;
    request.DuplexDir = param->DuplexDir;
    request.DuplexMode = param->DuplexMode;
    request.ExposureLevel = param->ExposureLevel;
    request.ExposureMode = param->ExposureMode;
    request.Rotation = param->Rotation;
    request.FileName = param->FileName;
    request.FileFormat = param->FileFormat;
    request.OriginalSource = param->OriginalSource;
    request.PagesPerFile = param->PagesPerFile;
    request.PdfPassword = param->PdfPassword;
    request.Resolution = param->Resolution;
    request.SpecialMode = param->SpecialMode;
    request.Impermeability = param->Impermeability;
    request.OriginalMedium = param->OriginalMedium;
    request.NextScanDialog = param->NextScanDialog;
    return true;
}

void threadGetScanFile::startThreadTask()
{
    // Reset first, so a failed connect reports 0 files, empty times and 0 ms.
    scanCount = 0;
    startTime.clear();
    endTime.clear();
    scanTime = 0;
    doScan();
    scanCount = vecScanFiles.size();
    emit sendThreadScanTime(scanCount, startTime, endTime, scanTime);
}

// Acts only for a Windows USB link with a live client; other links keep theirs.
void threadGetScanFile::stopThreadScanTask()
{
    QMutexLocker lock(&mutex);
    if (strConnectType != WIN_USB_CONNECT || !pClient)
        return;
    pClient->Disconect();
    delete pClient;
    pClient = nullptr;
}

// Chooses the next doScan's call: true selects ScanFileContinueEnd, false selects
// ScanFileContinue. Ignored while no client exists.
void threadGetScanFile::getScanContinueUiResult(bool isEnd)
{
    if (!pClient) {
        KIV_LOG_INFO("scan client is null");
        return;
    }
    strScanMode = isEnd ? QStringLiteral("end") : QStringLiteral("continue");
}

void threadGetScanFile::finish(bool isSuccess, bool isContinue, const QString &message)
{
    emit sendScanFinish(isSuccess, isContinue, message, vecScanFiles);
}

void threadGetScanFile::doScan()
{
    vecScanFiles.clear();
    // A client left from an earlier call is reused. A Windows USB success frees it, so the next
    // scan builds a new one.
    if (!pClient)
        pClient = new KivMfpClinet(usbName, ipAddr, devicePort, iSafeDevice, 0, lstPar);
    else
        KIV_LOG_INFO("not need new tcp client");

    if (!pClient->ConnectDevice()) {
        KIV_LOG_INFO("设备连接失败 {} {} {} ", usbName, ipAddr, devicePort);
        finish(false, false, QStringLiteral("脱机 设备连接失败"));
        return;
    }
    // Taken after connecting, so the timing leaves out the connection.
    const QDateTime started = QDateTime::currentDateTime();
    startTime = started.toString(kTimeFormat);

    KivMfpScanStartParam &request = *pScanStartParam;
    // Kept so a format changed for the device can be put back after the call.
    const QString askedFormat = request.FileFormat;
    // The device makes no monochrome JPEG: it is asked for a PDF instead.
    if (askedFormat == QLatin1String("jpeg") && request.ColorMode == QLatin1String("monochrome")) {
        request.FileFormat = QStringLiteral("pdf");
        bPdfToJpg = true;
    }

    KivMfpGetFileResult *rawReply = nullptr;
    // Without the dialog flag, a one-shot scan runs. With it, an auto or feeder source is refused,
    // "end" and "continue" pick those calls, and any other mode starts a new batch with a cleared
    // task id.
    if (!request.NextScanDialog) {
        rawReply = pClient->ScanFile(pScanStartParam, strDstPath, vecScanFiles);
    } else if (request.OriginalSource == QLatin1String("auto") || request.OriginalSource == QLatin1String("feeder")) {
        KIV_LOG_INFO("送稿器不能选择平台连续扫描");
        request.FileFormat = askedFormat;
        finish(false, false, QString());
        return;
    } else if (strScanMode == QLatin1String("end")) {
        rawReply = pClient->ScanFileContinueEnd(pScanStartParam, strDstPath, vecScanFiles, scanTaskId, QString());
    } else if (strScanMode == QLatin1String("continue")) {
        rawReply = pClient->ScanFileContinue(pScanStartParam, strDstPath, vecScanFiles, scanTaskId);
    } else {
        scanTaskId.clear();
        rawReply = pClient->ScanFileContinueStart(pScanStartParam, strDstPath, vecScanFiles, scanTaskId);
    }
    const std::unique_ptr<KivMfpGetFileResult> reply(rawReply);
    endTime = QDateTime::currentDateTime().toString(kTimeFormat);
    // Milliseconds from after connecting to the reply, also counted for a failed call.
    scanTime = started.msecsTo(QDateTime::currentDateTime());

    if (!reply) {
        request.FileFormat = askedFormat;
        finish(false, false, kUnknownFailure);
        return;
    }
    // Any reply clears the choice, so a later doScan without a new answer starts a new batch.
    strScanMode.clear();
    // An empty id keeps the earlier one, so continue and end calls still get the batch-start id.
    const QString taskId = pClient->getScanTaskID();
    if (!taskId.isEmpty())
        scanTaskId = taskId;
    if (reply->ErrorCode == kContinueBatchDone) {
        finish(false, true, kUnknownFailure);
        return;
    }
    if (bPdfToJpg)
        request.FileFormat = askedFormat;
    if (reply->ErrorCode == 0) {
        // Only Windows USB frees its client on success; other links keep it for reuse.
        if (strConnectType == WIN_USB_CONNECT) {
            pClient->Disconect();
            delete pClient;
            pClient = nullptr;
            wekCommon::kivSleepMs(kUsbReleaseMs);
        }
        finish(true, false, QStringLiteral("运行"));
        return;
    }
    QString message;
    // Priority: code kCancelled with no details first, then a jammed OriginalSize, else the
    // description and details joined by a space.
    if (reply->ErrorDetails.isEmpty() && reply->ErrorCode == kCancelled)
        message = QStringLiteral("空白页跳过");
    else if (request.OriginalSize == QLatin1String("JAM"))
        message = QStringLiteral("送稿器卡纸-请取出纸张");
    else
        message = reply->Description + QLatin1Char(' ') + reply->ErrorDetails;
    finish(false, false, message);
}
