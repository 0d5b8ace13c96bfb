/*
 * Polls one device's state on a worker thread and sends each reading by a signal. init splits the
 * ';'-separated device info into connect type, name, address and family. queryScanStatus, guarded
 * by start tickets and stopMutex, runs the loop for that type and repeats it while a start is
 * pending. The net and USB loops build a client, read until bStopQuery or more than two failed
 * reads, pause in delayMSec, then free the client and confirm by sendStopThScanStatusResult.
 * stopQueryDeviceStatus and abortExchange take stopMutex: the first stops the loop and wakes its
 * pause, the second flags the clients to give up.
 */
#include "threadGetScanStatus.h"

#include "common/kivLog.h"
#include "common/wekcommon.h"
#include "deviceFamily.h"
#include "devicePort.h"

#include <QEventLoop>
#include <QFile>
#include <QMetaObject>
#include <QTimer>

#include "kivmfpclinet.h"

namespace {
// Read failures of one run after which the run gives up.
constexpr int kMaxFailedReads = 2;
const QString kAllKeywords = QStringLiteral("all");
} // namespace

// Log lines that tell the Windows and libusb runs apart inside the shared doUsbThreadTask. remove
// is logged whenever a client is freed, both before a run and at its end.
struct threadGetScanStatus::usbLoopTexts
{
    const char *start;
    const char *cycle;
    const char *wait;
    const char *remove;
    const char *end;
};

// Registered so result pointers can cross threads in queued signals; init runs under the stop
// lock.
threadGetScanStatus::threadGetScanStatus(const QString &devInfo, QObject *parent) : QObject(parent)
{
    qRegisterMetaType<KivMfpGetDeviceStateResult *>("KivMfpGetDeviceStateResult*");
    QMutexLocker lock(&stopMutex);
    init(devInfo);
}

threadGetScanStatus::~threadGetScanStatus()
{
    KIV_LOG_INFO("del threadGetScanStatus....");
}

// Resets the text fields first, so an empty text leaves the connect type empty and runLoopOfKind
// only confirms a stop. Field 1 is the name, and field 2 is the network address or the USB name.
// For a network text the family comes from the name unless the Wz match overrides it.
void threadGetScanStatus::init(QString devInfo)
{
    strUsbName.clear();
    strDevInfo.clear();
    strConnectType.clear();
    strIp.clear();
    iSafeDevice = 0;
    if (devInfo.isEmpty()) {
        KIV_LOG_WARN("device info is empty return");
        return;
    }
    strDevInfo = devInfo;
    bCheckMachineState = wekCommon::getDeviceSleepState();
    KIV_LOG_INFO("CheckMachineState is {}", bCheckMachineState);
    iSafeDevice = wekCommon::checkIsSafeDevice(devInfo) ? 1 : 0;
    if (iSafeDevice == 1)
        KIV_LOG_INFO("is safe device");
    listOptions = QStringList{wekCommon::getLogUseSysPath() ? QStringLiteral("yes") : QStringLiteral("no")};

    const QStringList fields = devInfo.split(QLatin1Char(';'), Qt::KeepEmptyParts);
    const QString name = fields.value(1);
    const QString address = fields.value(2);
    iDeviceType = kivDeviceFamily::Common;
    strConnectType = fields.value(0);
    KIV_LOG_INFO("connect type is {}", strConnectType);

    if (strConnectType == NET_CONNECT) {
        strIp = address;
        iDeviceType = kivDeviceFamily::r7700FamilyOfName(name);
        // The Wz test overrides the R7700 one. Hb7 devices keep the common TCP
        // link here: polling needs nothing of their own transport.
        switch (kivDeviceFamily::currentWzMatch()) {
        case kivDeviceFamily::WzMatch::ByName:
            KIV_LOG_INFO("check devicename and is wz");
            iDeviceType = kivDeviceFamily::Wz;
            break;
        case kivDeviceFamily::WzMatch::ByModelType:
            KIV_LOG_INFO("check modetype and is wz");
            iDeviceType = kivDeviceFamily::Wz;
            break;
        default:
            break;
        }
    } else {
        strUsbName = address;
    }
    strDeviceName = name;
}

// The ticket is stopCount at the time of the call, so decideStart can tell whether a stop came in
// between.
void threadGetScanStatus::noteStartRequest()
{
    QMutexLocker lock(&stopMutex);
    startTickets.enqueue(stopCount);
}

// Example: a ticket holding 3 is queued, then a stop raises stopCount to 4. The start dequeues 3,
// finds it differs from 4, and is Overtaken.
threadGetScanStatus::startDecision threadGetScanStatus::decideStart()
{
    QMutexLocker lock(&stopMutex);
    // A start invoked without the signal (no ticket) counts as current.
    if (!startTickets.isEmpty() && startTickets.dequeue() != stopCount)
        return startDecision::Overtaken;
    if (bLoopRunning) {
        // Delivered inside a running loop's pause: a loop that polls needs
        // nothing; one that is ending for a stop runs again once it has ended.
        if (!bStopQuery)
            return startDecision::AlreadyPolling;
        bStartPending = true;
        return startDecision::AfterRunningLoop;
    }
    // Cleared under the lock: a stop from now on is seen by the loop.
    bStopQuery = false;
    return startDecision::Run;
}

// Called after each run. A start that arrived while a stopping loop paused is taken here, and it
// clears bStopQuery so the next run polls.
bool threadGetScanStatus::takePendingStart()
{
    QMutexLocker lock(&stopMutex);
    if (!bStartPending)
        return false;
    bStartPending = false;
    bStopQuery = false;
    return true;
}

// bLoopRunning covers every repeat of the loop, so starts delivered during any of them find a
// running loop.
void threadGetScanStatus::queryScanStatus()
{
    switch (decideStart()) {
    case startDecision::Overtaken:
        KIV_LOG_INFO("start overtaken by a stop request, not started");
        // The controller waits for a confirmation of that stop; a running
        // loop sends its own when it ends.
        if (!bLoopRunning)
            emit sendStopThScanStatusResult(true);
        return;
    case startDecision::AlreadyPolling:
        KIV_LOG_INFO("query loop already runs");
        return;
    case startDecision::AfterRunningLoop:
        KIV_LOG_INFO("start asked while the query loop ends, runs after it");
        return;
    case startDecision::Run:
        break;
    }
    bLoopRunning = true;
    do {
        runLoopOfKind();
    } while (takePendingStart());
    bLoopRunning = false;
}

// A Linux USB run sends no stop confirmation when it ends, unlike the other kinds.
void threadGetScanStatus::runLoopOfKind()
{
    KIV_LOG_INFO("start thread scan status query.....");
    if (strConnectType == WIN_USB_CONNECT) {
        doWinUsbThreadTask();
    } else if (strConnectType == NET_CONNECT) {
        doNetThreadTask();
    } else if (strConnectType == LINUX_USB_CONNECT) {
        doLinuxUsbThreadTask();
    } else if (strConnectType == LINUX_USB_CONNECT_BY_LIBUSB) {
        doLinuxLibUsbThreadTask();
    } else {
        KIV_LOG_INFO("unkown connect type return");
        // Nothing polls, so polling is stopped: say so, or a caller waiting
        // for the stop would wait in vain.
        emit sendStopThScanStatusResult(true);
    }
}

// Raising stopCount overtakes every start ticket noted before it. Clearing bStartPending drops a
// start waiting behind a stopping loop. The queued quit ends a pause early instead of after its
// full wait.
void threadGetScanStatus::stopQueryDeviceStatus()
{
    QMutexLocker lock(&stopMutex);
    KIV_LOG_INFO("stop thread query..... ");
    bStopQuery = true;
    bStartPending = false;
    ++stopCount;
    if (pauseLoop)
        QMetaObject::invokeMethod(pauseLoop, "quit", Qt::QueuedConnection);
}

// Waits ms or until a stop, whichever comes first. pauseLoop is published under the lock only
// after bStopQuery is checked. So a stop is either seen here and skips the wait, or it finds
// pauseLoop and queues its quit. The timer has the loop as context, so it goes away with the loop.
void threadGetScanStatus::delayMSec(unsigned int ms)
{
    QEventLoop loop;
    QTimer::singleShot(int(ms), &loop, &QEventLoop::quit);
    {
        QMutexLocker lock(&stopMutex);
        if (bStopQuery)
            return;
        pauseLoop = &loop;
    }
    loop.exec();
    QMutexLocker lock(&stopMutex);
    pauseLoop = nullptr;
}

// The pointer is cleared under the lock before the slow disconnect, so abortExchange cannot flag a
// client while it is being deleted. Disconnect and delete run outside the lock.
void threadGetScanStatus::releaseClient(KivMfpClinet *&client, const char *logText)
{
    if (!client)
        return;
    KIV_LOG_INFO("{}", logText);
    KivMfpClinet *released = client;
    {
        QMutexLocker lock(&stopMutex);
        client = nullptr;
    }
    released->Disconect();
    delete released;
}

// Once an abort has been requested, each new client is flagged at once, so a client made after
// abortExchange is marked to give up too.
KivMfpClinet *threadGetScanStatus::newClient(QString &usbName, QString &address, int port)
{
    auto *client = new KivMfpClinet(usbName, address, port, iSafeDevice, iDeviceType, listOptions);
    QMutexLocker lock(&stopMutex);
    if (bAborted)
        client->setClientExitFlag(true);
    return client;
}

// bAborted stays set for clients made later. Both current clients are flagged under the same lock
// that releaseClient uses to clear them.
void threadGetScanStatus::abortExchange()
{
    QMutexLocker lock(&stopMutex);
    bAborted = true;
    for (KivMfpClinet *client : {netClient, usbClient}) {
        if (client)
            client->setClientExitFlag(true);
    }
}

void threadGetScanStatus::doNetThreadTask()
{
    KIV_LOG_INFO("do net queryScanStatus..... ");
    QString noUsbName;
    KivMfpClinet *made = newClient(noUsbName, strIp, kivDevicePort::portFor(strIp));
    {
        QMutexLocker lock(&stopMutex);
        netClient = made;
    }
    // A failed connect is only logged; the loop still starts and reads.
    if (!netClient->IsConnected() && !netClient->ConnectDevice())
        KIV_LOG_INFO("scanner connect fail");

    // Counted over the whole run, not in a row: a good read does not reset it.
    int failedReads = 0;
    while (!bStopQuery) {
        KIV_LOG_INFO("net wait queryScanStatus..... ");
        KivMfpGetDeviceStateResult *result = netClient->GetDeviceState(kAllKeywords, bCheckMachineState);
        if (result) {
            emit netSendthScanStatus(result, true);
        } else {
            ++failedReads;
            KIV_LOG_INFO("retry connect and retry count is {}", failedReads);
            // With kMaxFailedReads at 2, the third failed read sends a null result with false and
            // sets bStopQuery. It then leaves without pausing, so polling resumes only after a new
            // start clears the flag.
            if (failedReads > kMaxFailedReads) {
                emit netSendthScanStatus(nullptr, false);
                bStopQuery = true;
                break;
            }
        }
        delayMSec(kNetPauseMs);
    }
    releaseClient(netClient, "del th query status client");
    KIV_LOG_INFO("net end queryScanStatus..... ");
    emit sendStopThScanStatusResult(true);
}

// Adapter with the signature doUsbThreadTask expects. The Windows signal carries no connect flag,
// so after too many failures only a null result is sent.
void threadGetScanStatus::reportWinUsb(KivMfpGetDeviceStateResult *kiv, bool)
{
    emit winUsbSendthScanStatus(kiv);
}

void threadGetScanStatus::reportLinuxLibUsb(KivMfpGetDeviceStateResult *kiv, bool isConnet)
{
    emit linuxLibUsbthScanStatus(kiv, isConnet);
}

void threadGetScanStatus::doWinUsbThreadTask()
{
    static const usbLoopTexts texts = {
        "doWinUsbThreadTask...........", "loop win usb queryScanStatus..... ",
        "win usb wait queryScanStatus..... ", "win usb device del..... ", "win usb end queryScanStatus..... "};
    doUsbThreadTask(texts, &threadGetScanStatus::reportWinUsb);
}

void threadGetScanStatus::doLinuxLibUsbThreadTask()
{
    static const usbLoopTexts texts = {
        "doLinuxLibUsbThreadTask...........", "loop linux usb queryScanStatus..... ",
        "linux usb wait queryScanStatus..... ", "linux usb device del..... ", "linux usb end queryScanStatus..... "};
    doUsbThreadTask(texts, &threadGetScanStatus::reportLinuxLibUsb);
}

// Frees any client left from an earlier run, then builds one on port 0. The device name is used as
// the address only when it contains WIN_USB_HANDLE_CONNECT. Unlike the net loop, reaching the read
// limit breaks out without setting bStopQuery.
void threadGetScanStatus::doUsbThreadTask(const usbLoopTexts &texts,
                                          void (threadGetScanStatus::*report)(KivMfpGetDeviceStateResult *, bool))
{
    KIV_LOG_INFO("{}", texts.start);
    releaseClient(usbClient, texts.remove);
    QString address = strDeviceName.contains(WIN_USB_HANDLE_CONNECT) ? strDeviceName : QString();
    KivMfpClinet *made = newClient(strUsbName, address, 0);
    {
        QMutexLocker lock(&stopMutex);
        usbClient = made;
    }
    if (!usbClient->IsConnected() && !usbClient->ConnectDevice())
        KIV_LOG_INFO("scanner connect fail");

    int failedReads = 0;
    while (!bStopQuery) {
        KIV_LOG_INFO("{}", texts.cycle);
        KivMfpGetDeviceStateResult *result = usbClient->GetDeviceState(kAllKeywords, bCheckMachineState);
        if (result) {
            KIV_LOG_INFO("GetDeviceState success... ");
            (this->*report)(result, true);
        } else {
            KIV_LOG_INFO("GetDeviceState fail... ");
            ++failedReads;
            KIV_LOG_INFO("retry connect and retry count is {}", failedReads);
            if (failedReads > kMaxFailedReads) {
                (this->*report)(nullptr, false);
                break;
            }
        }
        KIV_LOG_INFO("{}", texts.wait);
        delayMSec(kUsbPauseMs);
    }
    if (bStopQuery)
        KIV_LOG_INFO("stop thread usb queryScanStatus..... ");
    if (usbClient)
        releaseClient(usbClient, texts.remove);
    else
        KIV_LOG_INFO("not need win usb del..... ");
    KIV_LOG_INFO("{}", texts.end);
    // Sent after every USB run, whether it stopped or hit the read limit.
    emit sendStopThScanStatusResult(true);
}

// Builds no client: on each pause it sends whether the path strUsbName exists, and it ends without
// a stop confirmation.
void threadGetScanStatus::doLinuxUsbThreadTask()
{
    KIV_LOG_INFO("doLinuxUsbThreadTask..... ");
    while (!bStopQuery) {
        emit linuxUsbSendthScanStatus(QFile::exists(strUsbName));
        KIV_LOG_INFO("linux usb wait queryScanStatus..... ");
        delayMSec(kNetPauseMs);
    }
    KIV_LOG_INFO("stop query");
    KIV_LOG_INFO("linux usb end queryScanStatus..... ");
}
