// protocolClient: one scan exchange with the device (pool thread), the
// continuous-scan route and the continuous-scan step chosen by the user.
#include "protocolclient.h"

#include "common/kivCommonDef.h"
#include "common/kivLog.h"
#include "common/wekcommon.h"
#include "threadGetScanStatus.h"

#include <QDateTime>
#include <QStringList>
#include <exception>
#include <memory>

#include "kivmfpclinet.h"

namespace {
const QString kTimeFormat = QStringLiteral("hh:mm:ss.zzz");
const QString kScanModeEnd = QStringLiteral("end");
const QString kScanModeContinue = QStringLiteral("continue");
constexpr int kStopPollMs = 200;
constexpr int kUsbStateSettleMs = 100;
constexpr int kContinueBatchDone = 1282;

// Whatever way an exchange is left, the flags a waiting cancel or unplug
// handler watches say that it has ended.
class exchangeEndGuard
{
public:
    exchangeEndGuard(std::atomic<bool> &finish, std::atomic<bool> &endRun) : scanFinish(finish), scanEndRun(endRun) {}
    ~exchangeEndGuard()
    {
        scanFinish = true;
        scanEndRun = false;
    }
    exchangeEndGuard(const exchangeEndGuard &) = delete;
    exchangeEndGuard &operator=(const exchangeEndGuard &) = delete;

private:
    std::atomic<bool> &scanFinish;
    std::atomic<bool> &scanEndRun;
};
} // namespace

bool protocolClient::_start()
{
    bScanFinish = false;
    const exchangeEndGuard guard(bScanFinish, bScanEndRun);
    // Every exit, an exception's included, ends through the recovery once.
    bool recovered = false;
    const auto end = [this, &recovered](bool restartTh, bool ret) {
        recovered = true;
        return scanFailRetWithThreadRestart(restartTh, ret);
    };
    try {
        return runExchange(end);
    } catch (const std::exception &e) {
        KIV_LOG_ERROR("catch fail {} ", e.what());
    } catch (...) {
        KIV_LOG_ERROR("catch fail {} ", "unknown exception");
    }
    if (recovered)
        return false;
    try {
        return end(true, false);
    } catch (...) {
        KIV_LOG_ERROR("end of scan failed after an exception");
    }
    return false;
}

bool protocolClient::runExchange(const std::function<bool(bool, bool)> &end)
{
    // Status polling must have stopped before the device is spoken to.
    if (strScanMode == kScanModeEnd || strScanMode == kScanModeContinue)
        isStopThQuery = true;
    if (bTestMode)
        isStopThQuery = true;
    const QStringList fields = strDevInfo.split(QLatin1Char(';'), Qt::KeepEmptyParts);
    if (!isUsbScanKind(fields.value(0))) {
        emit doStopScanQueryThread();
        // The confirmation arrives on the UI thread, which a shut-down keeps
        // busy: the shut-down ends the wait too.
        if (!waitBounded([this] { return isStopThQuery.load() || bShutDown.load(); }, kStopPollMs,
                         threadGetScanStatus::kStopConfirmBoundMs, "wait for status polling to stop"))
            isStopThQuery = true;
    }

    if (bShutDown) {
        KIV_LOG_WARN("scan not started: the program is closing");
        return end(false, false);
    }
    if (bCancelAsked) {
        emit sigSendErrMsgShowUi(stLanguageShow.strTaskCanceled, -1);
        return end(isStopThQuery, false);
    }

    strConnectType = fields.value(0);
    usbOrNetAddrInfo = strConnectType == NET_CONNECT ? fields.value(2) : fields.value(1);
    checkIsWzMode();

    // A network scan's client is its own: made on this thread, used and
    // deleted only here (its socket belongs to this thread), whatever the
    // status path does with the shared client meanwhile. A USB scan uses the
    // shared client, and one kept from a paused USB batch as it is.
    const bool usbKind = isUsbScanKind(strConnectType);
    KivMfpClinet *client = usbKind ? sharedClientOrNew() : scanClientOrNew();
    if (bStopTasks) {
        // The shut-down may have looked for the client before it was made.
        QMutexLocker lock(&clientMutex);
        stopClientsLocked();
    }
    if (!client->ConnectDevice()) {
        emit sendScanErrorCode(stLanguageShow.strDisconnect, stLanguageShow.strConnectFail);
        return end(false, false);
    }

    if (usbKind) {
        if (KivMfpGetDeviceStateResult *state = client->GetDeviceState(QStringLiteral("all"), bCheckMachineState))
            emitScanStatus(state, false);
        else
            KIV_LOG_INFO("usb GetDeviceState fail... ");
        wekCommon::kivSleepMs(kUsbStateSettleMs);
    }

    const QDateTime startTime = QDateTime::currentDateTime();
    const QString startText = startTime.toString(kTimeFormat);

    vecScanFiles.clear();
    KivMfpScanStartParam &request = *pScanStartParam;
    const QString askedFormat = request.FileFormat;
    // The device makes no monochrome JPEG: it sends a PDF, rendered back to
    // JPEG pages after the scan.
    if (request.FileFormat == QLatin1String("jpeg") && request.ColorMode == QLatin1String("monochrome")) {
        request.FileFormat = QStringLiteral("pdf");
        bPdfToJpg = true;
    }

    std::unique_ptr<KivMfpGetFileResult> reply;
    if (!request.NextScanDialog) {
        bContinueScanning = false;
        reply.reset(client->ScanFile(pScanStartParam, strDstPath, vecScanFiles));
    } else if (request.OriginalSource == QLatin1String("auto") || request.OriginalSource == QLatin1String("feeder")) {
        KIV_LOG_INFO("scan continue please use palten sacn");
        emit sendScanErrorCode(stLanguageShow.strNone, stLanguageShow.strContinueNeedPlaten);
        emit sigSendErrMsgShowUi(stLanguageShow.strContinueNeedPlaten, -1);
        return end(true, false);
    } else {
        reply.reset(callContinuousScan(client));
    }

    if (!reply) {
        emit sigSendErrMsgShowUi(stLanguageShow.strScanTimeout, -1);
        bContinueScanning = false;
        return end(true, false);
    }

    const QString taskId = client->getScanTaskID();
    if (!taskId.isEmpty())
        scanTaskID = taskId;
    if (reply->ErrorCode == kContinueBatchDone) {
        // The batch is in and the device waits for the user's answer.
        isStopThQuery = true;
        emit sendShowScanCotinueUi();
        return end(false, false);
    }
    bContinueScanning = false;
    strScanMode.clear();
    if (bPdfToJpg)
        request.FileFormat = askedFormat;
    const QDateTime endTime = QDateTime::currentDateTime();
    const QString endText = endTime.toString(kTimeFormat);
    const qlonglong elapsedMs = startTime.msecsTo(endTime);

    if (strConnectType != NET_CONNECT && bUsbExit) {
        KIV_LOG_INFO("usb detached {} {}", reply->ErrorDetails, reply->Description);
        return end(false, false);
    }

    bool scanned = false;
    if (reply->ErrorCode == 0) {
        emit sendScanErrorCode(stLanguageShow.strRun, QString());
        scanned = true;
    } else if (reportScanFailure(client, *reply)) {
        return end(false, false);
    }
    emit sendScanTime(vecScanFiles.size(), startText, endText, elapsedMs);
    reply.reset();

    if (usbKind)
        return end(false, scanned);
    strScanMode.clear();
    return end(true, scanned);
}

KivMfpGetFileResult *protocolClient::callContinuousScan(KivMfpClinet *client)
{
    KivMfpScanStartParam &request = *pScanStartParam;
    bContinueScanning = true;
    if (strScanMode == kScanModeEnd) {
        request.FileName = strContinueFileName;
        KivMfpGetFileResult *reply =
            client->ScanFileContinueEnd(pScanStartParam, strDstPath, vecScanFiles, scanTaskID, strModeType);
        bContinueScanning = false;
        return reply;
    }
    if (strScanMode == kScanModeContinue) {
        request.FileName = strContinueFileName;
        return client->ScanFileContinue(pScanStartParam, strDstPath, vecScanFiles, scanTaskID);
    }
    scanTaskID.clear();
    strContinueFileName = request.FileName;
    return client->ScanFileContinueStart(pScanStartParam, strDstPath, vecScanFiles, scanTaskID);
}

void protocolClient::getScanContinueUiResult(bool isEnd)
{
    strScanMode = isEnd ? kScanModeEnd : kScanModeContinue;
    KIV_LOG_INFO("set strScanMode is {}", strScanMode);
}
