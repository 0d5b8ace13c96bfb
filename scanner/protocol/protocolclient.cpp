// protocolClient: the one instance, construction, wiring of the workers and
// their threads, re-targeting, shut-down and the small slots.
#include "protocolclient.h"

#include "clientLinkThread.h"
#include "common/kivLog.h"
#include "common/wekcommon.h"
#include "devicePort.h"
#include "threadGetScanFile.h"
#include "taskCount.h"
#include "threadGetScanStatus.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <memory>

#include "kivmfpclinet.h"
#include "usbcomm.h"

namespace {
constexpr int kUsbInfoDelayMs = 1000;
constexpr unsigned long kTaskPollMs = 10;
constexpr int kShutDownCancelMs = 1000;
// A USB exchange ends within the library's read limit and one transfer once
// its cancel or exit flag is set; the margin covers the steps around it.
constexpr int kUsbEndMarginMs = 13000;
constexpr int kUsbEndBoundMs = UsbComm::DefaultReadLimitMs + int(UsbComm::TransferTimeoutMs) + kUsbEndMarginMs;
const QString kEmptyScanRequest = QStringLiteral("{}");
} // namespace

protocolClient *protocolClient::getInstance(const QString &devInfo)
{
    return getInstance(devInfo, nullptr);
}

protocolClient *protocolClient::getInstance(const QString &devInfo, bool *builtNow)
{
    // Built once, thread-safely; later arguments are ignored. The
    // initialiser runs only for the call that builds it.
    bool built = false;
    static protocolClient instance(
        [&built, &devInfo] {
            built = true;
            return devInfo;
        }(),
        nullptr);
    if (builtNow)
        *builtNow = built;
    return &instance;
}

protocolClient::protocolClient(QObject *parent)
    : QObject(parent), devicePort(kivDevicePort::kDevicePort),
      pScanStartParam(new KivMfpScanStartParam(kEmptyScanRequest)),
      bCheckMachineState(wekCommon::getDeviceSleepState()), usbEndBoundMs(kUsbEndBoundMs)
{
    lstPar = QList<QString>{wekCommon::getLogUseSysPath() ? QStringLiteral("yes") : QStringLiteral("no")};
}

protocolClient::protocolClient(const QString &devInfo, QObject *parent)
    : QObject(parent), strDevInfo(devInfo), devicePort(kivDevicePort::kDevicePort),
      pScanStartParam(new KivMfpScanStartParam(kEmptyScanRequest)), usbEndBoundMs(kUsbEndBoundMs)
{
    qRegisterMetaType<KivMfpGetDeviceStateResult *>("KivMfpGetDeviceStateResult*");
    readDeviceInfo(true);

    pLinkThread = new clientLinkThread();
    pLinkThread->start();
    wireWorkers();
    // The texts and the option list are ready before anything can use them.
    initLanguageShow();
    lstPar = QList<QString>{wekCommon::getLogUseSysPath() ? QStringLiteral("yes") : QStringLiteral("no")};
    startByKind(false);

    // The threads end while the application still runs its event loop's
    // clean-up, not after main has returned.
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &protocolClient::shutDown);
}

protocolClient::~protocolClient()
{
    KIV_LOG_INFO("~protocolClient");
    shutDown();
    delete pScanStartParam;
    pScanStartParam = nullptr;
    KIV_LOG_INFO("del protocolClient ok");
}

void protocolClient::wireWorkers()
{
    pStatusWorker = new threadGetScanStatus(strDevInfo, nullptr);
    statusWorkerAlive = pStatusWorker;
    pStatusThread = new QThread();
    pStatusWorker->moveToThread(pStatusThread);
    connect(pStatusThread, &QThread::finished, pStatusWorker, &QObject::deleteLater);
    connect(pStatusWorker, &QObject::destroyed, pStatusThread, &QObject::deleteLater);
    connect(pStatusWorker, &threadGetScanStatus::startGetScanStatus, this,
            &protocolClient::doGetThreadSearhScanStatus);
    // The start is noted on the sending thread first, so that a stop sent
    // after it is not undone when the start arrives.
    connect(this, &protocolClient::doStartGetScanStatus, this,
            [this] {
                if (pStatusWorker)
                    pStatusWorker->noteStartRequest();
            },
            Qt::DirectConnection);
    connect(this, &protocolClient::doStartGetScanStatus, pStatusWorker, &threadGetScanStatus::queryScanStatus);
    // Noted on the worker's thread before the queued delivery is posted
    // (connected first, so it runs first).
    auto noteReport = [this](KivMfpGetDeviceStateResult *result) { statusInFlight.note(result); };
    connect(pStatusWorker, &threadGetScanStatus::winUsbSendthScanStatus, this, noteReport, Qt::DirectConnection);
    connect(pStatusWorker, &threadGetScanStatus::netSendthScanStatus, this, noteReport, Qt::DirectConnection);
    connect(pStatusWorker, &threadGetScanStatus::linuxLibUsbthScanStatus, this, noteReport, Qt::DirectConnection);
    connect(pStatusWorker, &threadGetScanStatus::winUsbSendthScanStatus, this,
            &protocolClient::winUsbGetThScanStatus);
    connect(pStatusWorker, &threadGetScanStatus::linuxUsbSendthScanStatus, this,
            &protocolClient::linuxUsbGetThScanStatus);
    connect(pStatusWorker, &threadGetScanStatus::netSendthScanStatus, this, &protocolClient::netGetThScanStatus);
    connect(pStatusWorker, &threadGetScanStatus::linuxLibUsbthScanStatus, this,
            &protocolClient::linuxLibUsbGetThScanStatus);
    // The stop request sets the worker's flag at once, on the emitting thread.
    connect(this, &protocolClient::doStopScanQueryThread, this, &protocolClient::stopStatusWorker,
            Qt::DirectConnection);
    connect(pStatusWorker, &threadGetScanStatus::sendStopThScanStatusResult, this,
            &protocolClient::getStopScanQueryResult);

    pFileWorker = new threadGetScanFile(strDevInfo, nullptr);
    pFileThread = new QThread();
    connect(pFileThread, &QThread::finished, pFileWorker, &QObject::deleteLater);
    connect(pFileWorker, &QObject::destroyed, pFileThread, &QObject::deleteLater);
    connect(this, &protocolClient::sendStartScanTask, pFileWorker, &threadGetScanFile::startThreadTask);
    connect(pFileWorker, &threadGetScanFile::sendScanFinish, this, &protocolClient::getThreadScanResult);
    connect(this, &protocolClient::doStopScan, pFileWorker, &threadGetScanFile::stopThreadScanTask);
    connect(pFileWorker, &threadGetScanFile::sendThreadScanTime, this, &protocolClient::getThreadScanTime);
}

void protocolClient::stopStatusWorker()
{
    if (pStatusWorker)
        pStatusWorker->stopQueryDeviceStatus();
}

void protocolClient::startStatusThread()
{
    if (pStatusThread && !pStatusThread->isRunning())
        pStatusThread->start();
}

void protocolClient::startByKind(bool fromInit)
{
    if (isUsbScanKind(strConnectType)) {
        KIV_LOG_INFO("usb not use thread");
        scanWinUsbInit();
        startUsbInfoTimer();
        return;
    }
    if (!fromInit && strConnectType == NOT_CONNECT) {
        KIV_LOG_INFO("not conncet");
        return;
    }
    bTestMode = wekCommon::getDeviceIsTestMode();
    if (bTestMode) {
        KIV_LOG_INFO("test mode not need get device info");
        return;
    }
    startStatusThread();
    isStopThQuery = false;
    emit doStartGetScanStatus();
}

void protocolClient::startUsbInfoTimer()
{
    // A timer of an earlier device that has not fired yet would stop this one.
    delete pUsbInfoTimer;
    pUsbInfoTimer = new QTimer(this);
    connect(pUsbInfoTimer, &QTimer::timeout, this, &protocolClient::sendUsbDeviceInfo);
    pUsbInfoTimer->start(kUsbInfoDelayMs);
}

void protocolClient::init(QString devInfo)
{
    KIV_LOG_INFO("protocol client init");
    ++targetGeneration;
    usbOrNetAddrInfo.clear();
    usbName.clear();
    strConnectType.clear();
    strClientId.clear();
    scanTaskID.clear();
    devicePort = kivDevicePort::kDevicePort;
    bFirstStatus = true;
    bPdfToJpg = false;
    bCheckMachineState = false;
    bTestMode = false;
    bContinueScanning = false;
    bCancelRun = false;
    bUsbExit = false;
    bScanFinish = true;
    deviceType = 0;
    strDevInfo = devInfo;
    readDeviceInfo(false);

    if (pStatusWorker) {
        KIV_LOG_INFO("init query thread status");
        pStatusWorker->init(strDevInfo);
    }
    if (bShutDown)
        return;
    startByKind(true);
}

// A controller shut down when an earlier window's event loop ended serves a
// new window of the same process again: its threads start afresh. It stays
// shut while a task of the earlier window is still running.
void protocolClient::reopen()
{
    if (!bShutDown.load())
        return;
    if (iScanTasks.load() > 0 || iCancelTasks.load() > 0) {
        KIV_LOG_ERROR("protocol client not reopened: a task of the earlier window still runs");
        return;
    }
    KIV_LOG_INFO("protocol client reopened");
    bStopTasks = false;
    pLinkThread = new clientLinkThread();
    pLinkThread->start();
    wireWorkers();
    bShutDown = false;
}

void protocolClient::shutDown()
{
    if (bShutDown.exchange(true))
        return;
    KIV_LOG_INFO("protocol client shut down");
    // Tasks first: a scan task resumes polling and uses the shared client
    // until it has ended.
    if (iScanTasks.load() > 0 || iCancelTasks.load() > 0) {
        KIV_LOG_WARN("scan or cancel task still running: told to stop");
        cancelDeviceTaskAtShutDown();
        bStopTasks = true;
        {
            QMutexLocker lock(&clientMutex);
            stopClientsLocked();
        }
        if (waitForTasks(kTaskStopBoundMs))
            KIV_LOG_INFO("scan and cancel tasks ended");
        else
            KIV_LOG_ERROR("scan or cancel task still running after {} ms", kTaskStopBoundMs);
    }
    delete pUsbInfoTimer;
    pUsbInfoTimer = nullptr;
    delete pUsbCfgTimer;
    pUsbCfgTimer = nullptr;
    for (const pendingReport &report : qAsConst(pendingReports))
        delete report.state;
    pendingReports.clear();

    if (pStatusThread) {
        stopStatusWorker();
        if (statusWorkerAlive)
            statusWorkerAlive->abortExchange();
        pStatusThread->quit();
        if (pStatusThread->wait(threadGetScanStatus::kStopConfirmBoundMs)) {
            // A thread that ran deleted its worker as it finished; one that
            // never ran still holds it.
            if (statusWorkerAlive) {
                disconnect(statusWorkerAlive, &QObject::destroyed, pStatusThread, nullptr);
                delete statusWorkerAlive.data();
            }
            delete pStatusThread;
        } else {
            KIV_LOG_ERROR("status thread still busy after {} ms, left to the process exit",
                          threadGetScanStatus::kStopConfirmBoundMs);
        }
        pStatusWorker = nullptr;
        pStatusThread = nullptr;
        // Results still queued for this controller's slots are freed here.
        statusInFlight.freeAll();
    }
    isStopThQuery = true;

    KIV_LOG_INFO("del get file thread");
    if (pFileThread) {
        // Never started: nothing to wait for, and its finished() never comes.
        pFileThread->quit();
        pFileThread->wait();
        disconnect(pFileWorker, &QObject::destroyed, pFileThread, nullptr);
        delete pFileWorker;
        delete pFileThread;
        pFileWorker = nullptr;
        pFileThread = nullptr;
    }

    // A scan task that did not end in time still speaks through the shared
    // client: it releases the client itself when it ends.
    const bool scanRunning = iScanTasks.load() > 0;
    if (scanRunning)
        KIV_LOG_ERROR("a scan task is still running, its client is left to it");
    if (pLinkThread) {
        // The shared client is released on the thread that made it.
        const bool ended = pLinkThread->finish(
            [this, scanRunning] {
                if (!scanRunning)
                    releaseClientHere(true);
            },
            threadGetScanStatus::kStopConfirmBoundMs);
        if (ended)
            delete pLinkThread;
        else
            KIV_LOG_ERROR("device link still busy, left to the process exit");
        pLinkThread = nullptr;
    } else if (!scanRunning) {
        releaseClientHere(true);
    }
}

void protocolClient::cancelDeviceTaskAtShutDown()
{
    // On the network the device's task would outlive the program and refuse
    // the next start: it is cancelled over a connection of its own, as the
    // cancel button does, for at most kShutDownCancelMs. A USB scan's task
    // ends with its link.
    // A task id means the exchange is under way: the scan no longer writes
    // the connection members read here.
    const QString taskId = runningTaskId();
    if (iScanTasks.load() == 0 || taskId.isEmpty() || strConnectType != NET_CONNECT)
        return;
    KIV_LOG_INFO("cancel task {} of the running scan", taskId);
    const auto done = std::make_shared<std::atomic<bool>>(false);
    QThreadPool::globalInstance()->start([this, taskId, make = clientMaker(), done] {
        {
            const taskCount counted(iCancelTasks);
            const std::unique_ptr<KivMfpClinet> canceller(make());
            const cancelClientEntry entry(*this, canceller.get());
            if (canceller->ConnectDevice()) {
                const std::unique_ptr<KivMfpBaseResult> reply(canceller->CancelScan(taskId));
                KIV_LOG_INFO("cancel at shut-down {}", reply ? reply->ErrorCode : -1);
                canceller->Disconect();
            }
        }
        *done = true;
    });
    QElapsedTimer waited;
    waited.start();
    while (!*done && waited.elapsed() < kShutDownCancelMs)
        QThread::msleep(kTaskPollMs);
    if (!*done) {
        // Ended by the stop that follows; waited for with the scan.
        KIV_LOG_WARN("cancel at shut-down got no answer within {} ms", kShutDownCancelMs);
    }
}

bool protocolClient::waitForTasks(int boundMs)
{
    // No event loop: while the application quits, a loop returns at once.
    QElapsedTimer waited;
    waited.start();
    while (iScanTasks.load() > 0 || iCancelTasks.load() > 0) {
        if (waited.elapsed() >= boundMs)
            return false;
        QThread::msleep(kTaskPollMs);
    }
    return true;
}

void protocolClient::runOnLink(const std::function<void()> &step)
{
    if (pLinkThread)
        pLinkThread->call(step);
    else
        step();
}

std::function<KivMfpClinet *()> protocolClient::clientMaker() const
{
    // Copies taken on the calling thread: the client may be made on another.
    return [usbDevice = usbName, address = usbOrNetAddrInfo, port = devicePort, encoding = iSafeDevice,
            family = deviceType, options = QStringList(lstPar)]() mutable {
        return new KivMfpClinet(usbDevice, address, port, encoding, family, options);
    };
}

KivMfpClinet *protocolClient::newClient()
{
    return clientMaker()();
}

bool protocolClient::connectSharedClient()
{
    bool connected = false;
    runOnLink([this, &connected, make = clientMaker()] {
        if (!pClient)
            putClient(make());
        connected = pClient->IsConnected() || pClient->ConnectDevice();
    });
    return connected;
}

void protocolClient::releaseClient(bool disconnect, const char *logText)
{
    runOnLink([this, disconnect, logText] { releaseClientHere(disconnect, logText); });
}

void protocolClient::releaseClientHere(bool disconnect, const char *logText)
{
    KivMfpClinet *client = takeClient();
    if (!client)
        return;
    if (logText)
        KIV_LOG_INFO("{}", logText);
    if (disconnect)
        client->Disconect();
    delete client;
}

KivMfpClinet *protocolClient::takeClient()
{
    QMutexLocker lock(&clientMutex);
    KivMfpClinet *client = pClient;
    pClient = nullptr;
    return client;
}

void protocolClient::putClient(KivMfpClinet *client)
{
    QMutexLocker lock(&clientMutex);
    pClient = client;
}

KivMfpClinet *protocolClient::sharedClientOrNew()
{
    {
        QMutexLocker lock(&clientMutex);
        if (pClient)
            return pClient;
    }
    KivMfpClinet *made = newClient();
    KivMfpClinet *kept = nullptr;
    {
        QMutexLocker lock(&clientMutex);
        if (!pClient)
            pClient = made;
        kept = pClient;
    }
    if (kept != made)
        delete made;
    return kept;
}

KivMfpClinet *protocolClient::scanClientOrNew()
{
    {
        QMutexLocker lock(&clientMutex);
        if (pScanClient)
            return pScanClient;
    }
    // Made outside the lock: construction may set up the library's log.
    KivMfpClinet *made = newClient();
    QMutexLocker lock(&clientMutex);
    pScanClient = made;
    return made;
}

void protocolClient::releaseScanClientHere(const char *logText)
{
    KivMfpClinet *client = nullptr;
    {
        QMutexLocker lock(&clientMutex);
        client = pScanClient;
        pScanClient = nullptr;
    }
    if (!client)
        return;
    KIV_LOG_INFO("{}", logText);
    client->Disconect();
    delete client;
}

KivMfpClinet *protocolClient::currentClient()
{
    QMutexLocker lock(&clientMutex);
    return pClient;
}

QString protocolClient::runningTaskId()
{
    // The id is a copy the client hands out without talking to the device.
    QMutexLocker lock(&clientMutex);
    if (pScanClient)
        return pScanClient->getScanTaskID();
    return pClient ? pClient->getScanTaskID() : QString();
}

bool protocolClient::isUsbScanKind(const QString &kind)
{
    return kind == WIN_USB_CONNECT || kind == LINUX_USB_CONNECT_BY_LIBUSB;
}

bool protocolClient::waitBounded(const std::function<bool()> &done, int stepMs, int boundMs, const char *what)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() >= boundMs) {
            KIV_LOG_ERROR("{}: still not done after {} ms, going on as done", what, waited.elapsed());
            return false;
        }
        wekCommon::kivSleepMs(stepMs);
    }
    return true;
}

void protocolClient::setTestMode(bool on)
{
    KIV_LOG_INFO("set test mode is {}", on);
    bTestMode = on;
}

bool protocolClient::doGetThreadSearhScanStatus(bool)
{
    return true;
}

void protocolClient::getThreadScanResult(bool, bool, QString, const QVector<QString> &) {}

void protocolClient::getThreadScanTime(int size, QString startTime, QString endTime, qlonglong scanTime)
{
    emit sendScanTime(size, startTime, endTime, scanTime);
}

void protocolClient::getServerScanRet()
{
    KIV_LOG_INFO("test...........");
}

void protocolClient::getStartScanTask(pScannerParam, const bool &, const QString &, const QString &) {}

long protocolClient::cacelScan()
{
    return 0;
}

int protocolClient::returnGetStatus(int v)
{
    return v;
}

int protocolClient::getStatus()
{
    return returnGetStatus(0);
}

int protocolClient::getCfg()
{
    return returnGetStatus(0);
}

bool protocolClient::bPingOk()
{
    // The bounded probe; the answer counts when its text, up to any NUL,
    // holds "ms".
    const QByteArray output = wekCommon::pingOutput(usbOrNetAddrInfo);
    const int nul = output.indexOf('\0');
    return QString::fromLocal8Bit(nul < 0 ? output : output.left(nul)).contains(QLatin1String("ms"));
}
