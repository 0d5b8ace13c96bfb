// protocolClient: USB devices: first contact, the delayed device-type
// report, the status slots of the USB loops and unplugging.
#include "protocolclient.h"

#include "common/kivCommonDef.h"
#include "common/kivLog.h"
#include "common/wekcommon.h"
#include "deviceFamily.h"
#include "reportedDeviceName.h"

#include <QTimer>
#include <memory>

#include "kivmfpclinet.h"

namespace {
constexpr int kUsbCfgWatchMs = 20000;
constexpr int kExitPollMs = 300;
constexpr int kEndRunPollMs = 200;
} // namespace

// Opens the shared link, reads the device configuration on the link thread, then releases the link
// and takes the model type, name and tray choice from the reply. It returns false on a failed
// connect, a failed client id, a changed target, a missing reply or an empty name. It returns true
// only after sendDeviceType has been emitted.
bool protocolClient::scanWinUsbInit()
{
    KIV_LOG_INFO("WinUsb Init GetDeviceConfig");
    if (pClient)
        KIV_LOG_INFO("not need new tcp client");
    if (!connectSharedClient()) {
        KIV_LOG_INFO("scanner connect fail");
        emit sendScanErrorCode(stLanguageShow.strDisconnect, stLanguageShow.strConnectFail);
        return false;
    }
    if (!makeClientId())
        return false;
    // Cleared before the read, so the watchdog logs a failure unless this read succeeds.
    bUsbCfgOk = false;
    // An earlier watchdog only logs: the newest read is the one watched.
    delete pUsbCfgTimer;
    pUsbCfgTimer = new QTimer(this);
    connect(pUsbCfgTimer, &QTimer::timeout, this, &protocolClient::slotUsbGetCfgTimeout);
    pUsbCfgTimer->start(kUsbCfgWatchMs);
    KIV_LOG_INFO("usb do get config");

    // rawReply is read as soon as runOnLink returns, so this code relies on the lambda having run
    // to completion by then. From there the unique_ptr owns the reply on every return path.
    KivMfpGetConfigResult *rawReply = nullptr;
    // Copied before the link call: the id goes by value into the lambda, and the generation is
    // compared afterwards to tell whether another device was chosen during the read.
    const QString clientId = strClientId;
    const quint64 target = targetGeneration;
    runOnLink([this, &rawReply, clientId] {
        if (pClient)
            rawReply = pClient->GetDeviceConfig(QStringLiteral("GetConfig"), clientId);
    });
    const std::unique_ptr<KivMfpGetConfigResult> reply(rawReply);
    if (target != targetGeneration) {
        // Another device was chosen while this one was asked: its answer, or
        // its silence, no longer concerns the controller.
        KIV_LOG_WARN("usb config reply of the previous device dropped");
        return false;
    }
    if (!reply) {
        KIV_LOG_INFO("GetDeviceConfig fail ");
        emit sendScanErrorCode(stLanguageShow.strRun, stLanguageShow.strGetStatusFail);
        // Counts failures that follow one another. From 0, the first failure makes it 1 and the
        // second makes it 2. The third, with the count above 1, releases the client instead. A
        // success resets the count to 0.
        if (retryScanCount > 1)
            releaseClient(true, "retry scan over max counts disconnet");
        else
            ++retryScanCount;
        return false;
    }
    bUsbCfgOk = true;
    KIV_LOG_INFO("GetDeviceConfig success ");
    retryScanCount = 0;
    KIV_LOG_INFO("get config is {} ", reply->ToJson());
    // The link is released at once; a scan opens its own.
    releaseClient(true, "win usb del");

    strModeType = reply->MfpModelType;
    // DeviceName falls back to MfpModelType. If both are empty the method returns false here,
    // after the link is released and strModeType is set.
    const QString deviceName = reply->DeviceName.isEmpty() ? reply->MfpModelType : reply->DeviceName;
    if (deviceName.isEmpty()) {
        KIV_LOG_INFO("device name empty return");
        return false;
    }
    wekCommon::setScanModeType(strModeType);
    // Only a usable name (not empty, at most 64 characters, no separator) changes the family and
    // the device info. Any other name keeps both, while the server version, tray and model type
    // below are still taken.
    if (kivReportedName::isUsable(deviceName)) {
        const int r7700 = kivDeviceFamily::r7700FamilyOfName(deviceName);
        // A name outside the R7700 families leaves the earlier deviceType unchanged instead of
        // resetting it to Common.
        if (r7700 != kivDeviceFamily::Common)
            deviceType = r7700;
        deviceNameLocal = wekCommon::withMakerPrefix(deviceName, kivReportedName::kMakerWord);
        KIV_LOG_INFO("set device info");
        // Joined by ';' as connect type, name with maker prefix and USB name, the layout the scan
        // and status threads split by ';'.
        wekCommon::setDeviceInfo(QStringLiteral("%1;%2;%3").arg(strConnectType, deviceNameLocal, usbName));
    } else {
        KIV_LOG_WARN("device name {} from the device not used: device info and family kept", deviceName);
    }
    wekCommon::setShowServerVersion(reply->ServerVersion);
    iTraySelect = reply->TraySelect;
    strUsbModeType = reply->MfpModelType;
    KIV_LOG_INFO("TraySelect is {}", iTraySelect);
    emit sendDeviceType(strUsbModeType, iTraySelect);
    return true;
}

// The bool result is dropped; failures are already reported through sendScanErrorCode or the log.
void protocolClient::slotDoWinUsbInit()
{
    KIV_LOG_INFO("slot do win usb init");
    scanWinUsbInit();
    KIV_LOG_INFO("slot do win usb init finish");
}

// Repeats the model type and tray choice that scanWinUsbInit stored. The info timer is stopped,
// scheduled for deletion and nulled first, so it cannot report a second time.
void protocolClient::sendUsbDeviceInfo()
{
    // Reports once, when the main window listens.
    if (pUsbInfoTimer) {
        pUsbInfoTimer->stop();
        pUsbInfoTimer->deleteLater();
        pUsbInfoTimer = nullptr;
    }
    emit sendDeviceType(strUsbModeType, iTraySelect);
}

// Disconnects the timer, schedules its deletion and nulls the pointer, so the next
// scanWinUsbInit's delete acts on null. The pending read itself is neither stopped nor aborted.
void protocolClient::slotUsbGetCfgTimeout()
{
    KIV_LOG_INFO("usb get cfg timeout then quit");
    if (pUsbCfgTimer) {
        disconnect(pUsbCfgTimer, &QTimer::timeout, this, &protocolClient::slotUsbGetCfgTimeout);
        KIV_LOG_INFO("stop timer then del");
        pUsbCfgTimer->stop();
        pUsbCfgTimer->deleteLater();
        pUsbCfgTimer = nullptr;
    }
    KIV_LOG_INFO("{}", bUsbCfgOk ? "get cfg ok" : "get cfg fail exit");
}

// An insert only clears bUsbExit. A removal sets it and either stops the status query (no scan) or
// flags the client (scan). Then, if a scan or cancel is still active, it waits up to usbEndBoundMs
// for each condition in turn.
void protocolClient::usbExit(bool isScan, bool bInsert)
{
    KIV_LOG_INFO("stop usb scan check is scaning is {} insert is {}", isScan, bInsert);
    KIV_LOG_INFO("isStopThQuery is {}", isStopThQuery.load());
    if (bInsert) {
        KIV_LOG_INFO("usb insert");
        bUsbExit = false;
        return;
    }
    bUsbExit = true;
    bool waitForScan = false;
    if (!isScan) {
        // Without a scan, the query thread is told to stop, and nothing waits for it unless a
        // cancel is running.
        isStopThQuery = true;
    } else {
        {
            // A read blocked on the vanished device gives up.
            QMutexLocker lock(&clientMutex);
            if (pClient)
                pClient->setClientExitFlag(true);
        }
        // During a scan, wait only while the query still runs. A query that has already stopped
        // needs no wait.
        waitForScan = !isStopThQuery;
    }
    if (!waitForScan) {
        // Example: isScan false and bCancelRun false returns here with only the flags set. With
        // bCancelRun true, it goes on to both waits.
        if (!bCancelRun) {
            KIV_LOG_INFO("is already disconnent return");
            return;
        }
        KIV_LOG_INFO("is do cacel scan need wait");
    }
    KIV_LOG_INFO("loop wait scan and scan cacel");
    waitBounded([this] { return isStopThQuery && !bCancelRun; }, kExitPollMs, usbEndBoundMs,
                "usb exit waits for the scan and the cancel");
    KIV_LOG_INFO("cacel scan finish");
    KIV_LOG_INFO("check usb scan and usb cacel is finish?");
    waitBounded([this] { return !bScanEndRun.load(); }, kEndRunPollMs, usbEndBoundMs,
                "usb exit waits for the end of the scan");
    KIV_LOG_INFO("usb scan and usb cacel all finish then do exit");
    KIV_LOG_INFO("usb detach finish");
}

// Frees the result only if statusInFlight still lists it. When the shutdown has already freed it,
// take returns false and the pointer is not touched. A null kiv passes take, and its delete does
// nothing.
void protocolClient::winUsbGetThScanStatus(KivMfpGetDeviceStateResult *kiv)
{
    if (!statusInFlight.take(kiv))
        return;
    KIV_LOG_INFO("get winUsb ThScanStatus...........");
    delete kiv;
}

// Same rule as the Windows slot; the connect flag is ignored.
void protocolClient::linuxLibUsbGetThScanStatus(KivMfpGetDeviceStateResult *kiv, bool)
{
    if (!statusInFlight.take(kiv))
        return;
    KIV_LOG_INFO("net doGetThreadSearhScanStatus.....");
    delete kiv;
}

// One tick of the Linux USB loop. A missing device node releases the client and stops the query.
// Otherwise it connects, reads the state on the link thread and hands it to emitScanStatus, even
// when that state is null.
void protocolClient::linuxUsbGetThScanStatus(bool isConnet)
{
    KIV_LOG_INFO("linuxUsbGetThScanStatus.....");
    if (!isConnet) {
        KIV_LOG_INFO("device not connect");
        releaseClient(true);
        emit sendScanErrorCode(stLanguageShow.strDisconnect, QString());
        emit doStopScanQueryThread();
        return;
    }
    KIV_LOG_INFO("device connect.........");
    KIV_LOG_INFO("doGetTheadSearhScanStatus...");
    KIV_LOG_INFO("{}", pClient ? "not need new  client........." : "new  client.........");
    if (!connectSharedClient()) {
        KIV_LOG_INFO("scanner connect fail");
        emit sendScanErrorCode(stLanguageShow.strDisconnect, QString());
        emit doStopScanQueryThread();
        return;
    }
    emit sendScanErrorCode(stLanguageShow.strRun, QString());
    // scanLinuxUsbInit only logs and returns true; the flag limits it to the first connected tick.
    if (bFirstStatus) {
        scanLinuxUsbInit();
        bFirstStatus = false;
    }
    // Read and cleared at once, so only one status handed to emitScanStatus carries the restart
    // mark.
    const bool restart = bStatusRestart;
    bStatusRestart = false;
    KivMfpGetDeviceStateResult *state = nullptr;
    // Captured by value, so the lambda does not read the member on the link thread.
    const bool checkMachineState = bCheckMachineState;
    runOnLink([this, &state, checkMachineState] {
        if (pClient)
            state = pClient->GetDeviceState(QStringLiteral("all"), checkMachineState);
    });
    if (state) {
        KIV_LOG_INFO("GetDeviceState success... ");
        KIV_LOG_INFO("scan status is {}", state->ToJson());
    } else {
        KIV_LOG_INFO("GetDeviceState fail... ");
    }
    emitScanStatus(state, restart);
    // A failed read on either Linux USB kind drops the client, so the next tick starts without
    // one.
    if (!state && (strConnectType == LINUX_USB_CONNECT || strConnectType == LINUX_USB_CONNECT_BY_LIBUSB)) {
        KIV_LOG_INFO("linux usb disconnect then reopen");
        releaseClient(true);
    }
    KIV_LOG_INFO("doGetScanStatus finish...");
}

bool protocolClient::scanLinuxUsbInit()
{
    KIV_LOG_INFO("scan linux usb init");
    return true;
}

void protocolClient::wakeOnLAN(QString mac)
{
    wekCommon::wakeOnLAN(mac);
}
