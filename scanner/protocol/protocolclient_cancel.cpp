// protocolClient: cancelling a running scan, and the recovery that ends
// every scan exchange (pool threads).
#include "protocolclient.h"
#include "taskCount.h"

#include "common/kivCommonDef.h"
#include "common/kivLog.h"

#include <memory>

#include "kivmfpclinet.h"

namespace {
// Poll interval in milliseconds for the bounded waits on bScanFinish and bCancelRun; usbEndBoundMs
// caps how long each of those waits lasts in total.
constexpr int kFlagPollMs = 300;
constexpr int kWzFamily = 3;
constexpr int kWzCancelOk = 262;
} // namespace

// Sets bCancelAsked before anything else, so an exchange that has not yet reached the device gives
// up with the task-cancelled message instead of scanning. Returns true only when cancelResult
// accepts the device's reply.
bool protocolClient::cacelScanWithThread(int counts)
{
    const taskCount counted(iCancelTasks);
    KIV_LOG_INFO("do cancel scan with thread counts is {}", counts);
    bCancelAsked = true;
    // Empty device info means no device was chosen, so there is nothing to send the cancel to.
    if (strDevInfo.isEmpty()) {
        emit sigSendErrMsgShowUi(stLanguageShow.strNotConnected, -1);
        return false;
    }
    // Every connection type other than NET_CONNECT takes the USB route.
    return strConnectType == NET_CONNECT ? cancelOverNetwork() : cancelOverUsb();
}

bool protocolClient::cancelOverNetwork()
{
    // A second connection: the scanning client is blocked in its exchange.
    // The shut-down can end its exchanges as it ends the scan's.
    const std::unique_ptr<KivMfpClinet> canceller(newClient());
    // The entry is declared after the canceller, so it is destroyed first. The client therefore
    // leaves cancelClients before the unique_ptr deletes it, and stopClientsLocked never sees a
    // deleted pointer.
    const cancelClientEntry entry(*this, canceller.get());
    if (!canceller->ConnectDevice()) {
        emit sendScanErrorCode(stLanguageShow.strDisconnect, stLanguageShow.strConnectFail);
        // A failed connection ends the scan through the recovery without restarting status
        // polling. The canceller is disconnected before it is freed.
        const bool ret = scanFailRetWithThreadRestart(false, false);
        canceller->Disconect();
        return ret;
    }
    const QString taskId = runningTaskId();
    KIV_LOG_INFO("scanID is {}", taskId);
    if (taskId.isEmpty())
        KIV_LOG_INFO("not find scan taskid");
    // The device is disconnected as soon as the reply arrives. Ownership of the reply passes to
    // cancelResult, which deletes it.
    KivMfpBaseResult *reply = canceller->CancelScan(taskId);
    canceller->Disconect();
    if (!reply) {
        KIV_LOG_INFO("scan cacel return null");
        return false;
    }
    return cancelResult(reply);
}

bool protocolClient::cancelOverUsb()
{
    // While bCancelRun is set, the recovery waits instead of releasing the client this cancel will
    // send over. Every return below clears it.
    bCancelRun = true;
    if (!currentClient()) {
        KIV_LOG_INFO("usb client is null then new one");
        if (!sharedClientOrNew()->ConnectDevice()) {
            // Cleared before the recovery runs, otherwise the recovery would wait its full bound
            // for this cancel.
            bCancelRun = false;
            emit sendScanErrorCode(stLanguageShow.strDisconnect, stLanguageShow.strConnectFail);
            return scanFailRetWithThreadRestart(false, false);
        }
    }
    const QString taskId = runningTaskId();
    KIV_LOG_INFO("scanID is {}", taskId);
    if (taskId.isEmpty())
        KIV_LOG_INFO("not find scan taskid");
    {
        // clientMutex keeps pClient from being released by another thread while its cancel flag is
        // raised.
        QMutexLocker lock(&clientMutex);
        if (pClient)
            pClient->setCacelScanFlag(true);
    }
    // The cancel goes over the scanning client once its exchange has ended;
    // until then the recovery keeps the client (it waits for bCancelRun).
    if (!waitBounded([this] { return bScanFinish.load(); }, kFlagPollMs, usbEndBoundMs, "usb cancel waits for the scan")) {
        // The bound ran out before the scan's exchange ended; the cancel is dropped and the scan
        // ends on its own.
        bCancelRun = false;
        return false;
    }
    KIV_LOG_INFO("scan task finish then break do cacel task");
    if (bUsbExit) {
        KIV_LOG_INFO("usb is already detached");
        bCancelRun = false;
        bCancelAsked = false;
        return false;
    }
    // The recovery keeps the client while bCancelRun is set.
    KivMfpClinet *client = currentClient();
    KivMfpBaseResult *reply = client ? client->CancelScan(taskId) : nullptr;
    bCancelAsked = false;
    if (!reply) {
        KIV_LOG_INFO("scan cacel return null");
        // With no reply, the received files are dropped and the UI is still told the scan was
        // cancelled, but the call returns false.
        vecScanFiles.clear();
        emit sigSendCacelScanMsg(true);
        bCancelRun = false;
        return false;
    }
    bCancelRun = false;
    if (reply->ErrorCode != 0)
        KIV_LOG_INFO("cacel scan ret {}", reply->ErrorCode);
    return cancelResult(reply);
}

// Registers under clientMutex so it cannot interleave with stopClientsLocked. If bStopTasks is
// already set, the shut-down's pass may have run before this client existed, so its flags are
// raised here.
protocolClient::cancelClientEntry::cancelClientEntry(protocolClient &c, KivMfpClinet *client)
    : controller(c), entered(client)
{
    QMutexLocker lock(&controller.clientMutex);
    controller.cancelClients.append(entered);
    if (controller.bStopTasks) {
        entered->setCacelScanFlag(true);
        entered->setClientExitFlag(true);
    }
}

protocolClient::cancelClientEntry::~cancelClientEntry()
{
    QMutexLocker lock(&controller.clientMutex);
    controller.cancelClients.removeOne(entered);
}

// The caller must hold clientMutex. Flags go to every registered cancel client and to pClient and
// pScanClient when they are non-null.
void protocolClient::stopClientsLocked()
{
    QList<KivMfpClinet *> clients = cancelClients;
    for (KivMfpClinet *used : {pClient, pScanClient}) {
        if (used)
            clients.append(used);
    }
    for (KivMfpClinet *client : qAsConst(clients)) {
        client->setCacelScanFlag(true);
        client->setClientExitFlag(true);
    }
}

// Takes ownership of a non-null reply. ErrorCode 0 always counts as cancelled. kWzCancelOk counts
// only when deviceType is kWzFamily, so that code from any other family is a failure. Network
// cancels also stop status polling.
bool protocolClient::cancelResult(KivMfpBaseResult *reply)
{
    const std::unique_ptr<KivMfpBaseResult> owned(reply);
    bool cancelled = false;
    if (reply->ErrorCode == 0) {
        KIV_LOG_INFO("cacel scan success: {}", reply->Description);
        cancelled = true;
    } else if (reply->ErrorCode == kWzCancelOk && deviceType == kWzFamily) {
        KIV_LOG_INFO("wz cacel ok");
        cancelled = true;
    } else {
        KIV_LOG_INFO("cacel scan fail error {} Description ", reply->ErrorCode);
    }
    if (!isUsbScanKind(strConnectType))
        isStopThQuery = true;
    KIV_LOG_INFO("do cancel scan end");
    return cancelled;
}

// The common end of every scan exchange. It marks the scan finished, keeps bScanEndRun set while
// it decides about polling and the client, and returns ret unchanged.
bool protocolClient::scanFailRetWithThreadRestart(bool restartTh, bool ret)
{
    KIV_LOG_INFO("return with restart th {}", restartTh);
    bScanFinish = true;
    bScanEndRun = true;
    if (isUsbScanKind(strConnectType)) {
        isStopThQuery = true;
        // A paused USB continuous batch keeps its client for the next step.
        if (pScanStartParam->NextScanDialog && bContinueScanning) {
            KIV_LOG_INFO("usb continuous scan goes on, client kept");
        } else {
            // A running cancel still sends over the client.
            waitBounded([this] { return !bCancelRun.load(); }, kFlagPollMs, usbEndBoundMs,
                        "end of usb scan waits for the cancel");
            // The client is released even if the wait for the cancel ran out.
            releaseClientHere(true, "usb scan client del");
        }
    } else if (bTestMode || bShutDown) {
        // Polling resumes neither in self-test mode nor while the program
        // closes; the scan task releases its client as it ends.
        isStopThQuery = true;
    } else if (restartTh) {
        // Polling resumes only once the scan's client is gone.
        releaseScanClientHere("scan client del");
        // Polling restarts only here: for a non-USB scan, outside test mode and shut-down, when
        // the caller asked for it.
        isStopThQuery = false;
        emit doStartGetScanStatus();
    } else {
        isStopThQuery = true;
    }
    bScanEndRun = false;
    return ret;
}
