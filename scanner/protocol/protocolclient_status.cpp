// protocolClient: network status reports, the first contact with a device,
// and starting and stopping the status polling.
#include "protocolclient.h"

#include "appconfig.h"
#include "common/kivLog.h"
#include "common/wekcommon.h"
#include "deviceFamily.h"
#include "reportedDeviceName.h"
#include "threadGetScanStatus.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMetaMethod>
#include <QThread>
#include <QTimer>

#include "kivmfpclinet.h"

namespace {
// Good network reports since the last one logged in full.
int iGetSta = 0;
// Every sixth good report is logged in full.
constexpr int kReportsBetweenFullLogs = 5;

// strScanMode values in which stopQueryTh and exitWithStopThQuery mark the polling as stopped at
// once, without waiting for the status thread's confirmation.
const QString kScanModeEnd = QStringLiteral("end");
const QString kScanModeContinue = QStringLiteral("continue");
} // namespace

// Shared by every protocolClient. scanInit sets it back to 0 once a config reply from the current
// device has been accepted.
int protocolClient::retryScanCount = 0;

// A report is handled only when take finds it in statusInFlight. Because take removes the entry, a
// pointer delivered twice is handled once. Every path below either frees the state or hands it on
// through sendScanStatus.
void protocolClient::netGetThScanStatus(KivMfpGetDeviceStateResult *kiv, bool isConnet)
{
    if (!statusInFlight.take(kiv))
        return;
    // While shutting down, the report is freed and nothing reaches the UI.
    if (bShutDown) {
        delete kiv;
        return;
    }
    // Handling a report waits for the device link; reports that arrive
    // meanwhile are handled afterwards, in order.
    if (bHandlingReport) {
        // The report is tagged with the device generation at its arrival, so the loop below can
        // drop it if the device changes before its turn.
        pendingReports.append({kiv, isConnet, targetGeneration});
        return;
    }
    // Set before handling and cleared only after the queue is empty. Any call that re-enters
    // during the waits only queues its report.
    bHandlingReport = true;
    handleStatusReport(kiv, isConnet);
    // Drains in arrival order, including reports queued while an earlier queued one was being
    // handled.
    while (!pendingReports.isEmpty()) {
        const pendingReport report = pendingReports.takeFirst();
        // A queued report whose generation no longer matches came from the device polled before a
        // change. It is freed rather than shown.
        if (report.target != targetGeneration) {
            // Read from the device polled before a device change.
            KIV_LOG_INFO("status report of the previous device dropped");
            delete report.state;
            continue;
        }
        handleStatusReport(report.state, report.isConnet);
    }
    // Cleared last, so that the next report starts a new drain.
    bHandlingReport = false;
}

void protocolClient::handleStatusReport(KivMfpGetDeviceStateResult *kiv, bool isConnet)
{
    // The device was unreachable. The link client is released with !bScanStarted as its first
    // argument, the state shows disconnect, and the report is freed.
    if (!isConnet) {
        KIV_LOG_INFO("device not connect");
        releaseClient(!bScanStarted, "del client");
        KIV_LOG_INFO("send msg err");
        emit sendScanErrorCode(stLanguageShow.strDisconnect, QString());
        delete kiv;
        return;
    }

    // Reachable, but the shared client could not connect: it is shown as disconnected, exactly as
    // above.
    if (!connectSharedClient()) {
        KIV_LOG_INFO("scanner connect fail");
        emit sendScanErrorCode(stLanguageShow.strDisconnect, QString());
        delete kiv;
        return;
    }

    // The run state is sent before the first contact, so the UI leaves the disconnect state while
    // scanInit waits.
    emit sendScanErrorCode(stLanguageShow.strRun, QString());
    if (bFirstStatus) {
        // Cleared first: a re-target during the contact's waits asks for a
        // contact of its own.
        bFirstStatus = false;
        // A snapshot of the generation, because scanInit waits on the device link and a device
        // change may happen meanwhile.
        const quint64 target = targetGeneration;
        scanInit();
        if (target != targetGeneration) {
            // The device changed while the contact waited: this state is the
            // old device's, and the new one has not been asked yet.
            KIV_LOG_INFO("status report of the previous device dropped");
            delete kiv;
            return;
        }
    }
    // The restart flag is consumed here, so only the first report after getReStartUsbQueryTh
    // carries restart as true.
    const bool restart = bStatusRestart;
    bStatusRestart = false;
    // A failed GetDeviceState still reaches the receiver as nullptr with the restart flag, so the
    // failure is shown.
    if (!kiv) {
        KIV_LOG_INFO("net GetDeviceState fail... ");
        emit sendScanStatus(nullptr, restart);
        return;
    }
    // iGetSta is shared by every instance. Reports 1 to 5 are not logged; the 6th raises it to 6,
    // is logged in full and resets it to 0.
    if (++iGetSta > kReportsBetweenFullLogs) {
        KIV_LOG_INFO("net GetDeviceState success is {}", kiv->ToJson());
        iGetSta = 0;
    }
    emitScanStatus(kiv, restart);
}

// Hands the state to whoever receives sendScanStatus.
void protocolClient::emitScanStatus(KivMfpGetDeviceStateResult *kiv, bool isRestart)
{
    // The receiver owns the state; without one it would be lost.
    const bool received = isSignalConnected(QMetaMethod::fromSignal(&protocolClient::sendScanStatus));
    // The connection check is made before the emit. Without a receiver, the state is deleted after
    // the emit instead of being lost.
    emit sendScanStatus(kiv, isRestart);
    if (!received)
        delete kiv;
}

// First contact with a device, in this order: connect, build the client id, fetch the device
// config on the link with one retry, drop the reply if the device changed, then apply its name and
// type. Each failure returns false.
bool protocolClient::scanInit()
{
    if (!connectSharedClient()) {
        KIV_LOG_INFO("scanner connect fail");
        return false;
    }
    if (!makeClientId())
        return false;

    KivMfpGetConfigResult *reply = nullptr;
    const QString clientId = strClientId;
    const quint64 target = targetGeneration;
    // reply is captured by reference and read once runOnLink has returned, so this code counts on
    // the lambda having run by then.
    runOnLink([this, &reply, clientId] {
        if (!pClient)
            return;
        const QString keywords = QStringLiteral("GetConfig");
        reply = pClient->GetDeviceConfig(keywords, clientId);
        if (reply)
            return;
        KIV_LOG_INFO("get config fail do get again");
        // A second and last try. After two failures the link releases its client with false.
        reply = pClient->GetDeviceConfig(keywords, clientId);
        if (reply)
            return;
        KIV_LOG_INFO("get config again fail ");
        releaseClientHere(false);
    });
    if (!reply)
        return false;
    if (target != targetGeneration) {
        // The user chose another device while the reply was awaited: the
        // reply names the device left behind, and the client it came through
        // was released by the change.
        KIV_LOG_WARN("config reply of the previous device dropped: {}", reply->ToJson());
        delete reply;
        return false;
    }

    // Only a config reply from the current device gets this far. The retry count is reset and the
    // client released before the reply is used.
    retryScanCount = 0;
    releaseClient(true);
    KIV_LOG_INFO("get config is {}", reply->ToJson());
    strModeType = reply->MfpModelType;
    // The model type stands in for an empty device name. When both are empty, nothing is applied
    // and false is returned.
    const QString deviceName = reply->DeviceName.isEmpty() ? reply->MfpModelType : reply->DeviceName;
    if (deviceName.isEmpty()) {
        KIV_LOG_INFO("device name empty return");
        delete reply;
        return false;
    }
    wekCommon::setScanModeType(strModeType);
    const QString address = reply->LocalIp;
    // A reply with a LocalIp marks the device as networked. Without one, the current connection
    // type is kept, so a USB device stays USB.
    const QString kind = address.isEmpty() ? strConnectType : NET_CONNECT;

    // An unusable name leaves device info, family and the remembered device as they were. Only the
    // server version and the device type are still sent.
    if (kivReportedName::isUsable(deviceName)) {
        useReportedName(deviceName, reply->DeviceName);
        // Device info has the form kind;name;address, with the maker prefix added to the name when
        // withMakerPrefix requires it.
        const QString info = QStringLiteral("%1;%2;%3")
                                 .arg(kind, wekCommon::withMakerPrefix(deviceName, kivReportedName::kMakerWord), address);
        KIV_LOG_INFO("reset device info is {}", info);
        wekCommon::setDeviceInfo(info);
    } else {
        KIV_LOG_WARN("device name {} from the device not used: device info, family and remembered device kept",
                     deviceName);
    }

    wekCommon::setShowServerVersion(reply->ServerVersion);
    emit sendDeviceType(reply->MfpModelType, reply->TraySelect);
    delete reply;
    return true;
}

bool protocolClient::makeClientId()
{
    const QString hostName = wekCommon::getHostName();
    const QString version = wekCommon::getExeVersion();
    if (hostName.isEmpty() || version.isEmpty()) {
        emit sigSendErrMsgShowUi(QStringLiteral("not get hostname or exe version"), -1);
        return false;
    }
    strClientId = hostName + QStringLiteral("@wek_") + version;
    return true;
}

void protocolClient::useReportedName(const QString &deviceName, const QString &replyDeviceName)
{
    if (!wekCommon::getDeviceIsManual()) {
        // A discovered device: a longer name than its list entry's model part
        // replaces the name, and the device is remembered as added by hand.
        if (replyDeviceName.size() <= 2 || replyDeviceName == strModelName)
            return;
        // Only the discovered branch takes the reply's own DeviceName, never the model type, and
        // saves it without the maker prefix.
        writeLastDevice(replyDeviceName);
        const QString info = QStringLiteral("%1;%2;%3").arg(NET_CONNECT, replyDeviceName, usbOrNetAddrInfo);
        wekCommon::setDeviceInfo(info);
        strDevInfo = info;
        wekCommon::setDeviceIsManual(true);
        // The family comes from the reported name and always replaces deviceType here.
        // checkIsWzMode then runs with the new family and device info.
        deviceType = kivDeviceFamily::r7700FamilyOfName(replyDeviceName);
        checkIsWzMode();
        return;
    }
    // A device added by hand: the name is stored as given, while device info carries the
    // maker-prefixed form. deviceType changes only when that name maps to a family other than
    // Common.
    writeLastDevice(deviceName);
    const QString newName = wekCommon::withMakerPrefix(deviceName, kivReportedName::kMakerWord);
    const QString info = QStringLiteral("%1;%2;%3").arg(NET_CONNECT, newName, usbOrNetAddrInfo);
    wekCommon::setDeviceInfo(info);
    strDevInfo = info;
    const int r7700 = kivDeviceFamily::r7700FamilyOfName(newName);
    if (r7700 != kivDeviceFamily::Common)
        deviceType = r7700;
}

// Devices/device1 holds name&rest. Only the text before the first & is replaced. For example,
// A&B&C written with name N becomes N&B, because the parts after the second are not kept. With no
// & at all, nothing is written and only the part count is logged.
void protocolClient::writeLastDevice(QString name)
{
    if (name.isEmpty())
        return;
    AppConfig config(wekCommon::getCfgFilePath());
    // A config file that cannot be opened leaves the remembered device unchanged.
    if (!config.iniConfInit(true, false))
        return;
    config.beginGroup(QStringLiteral("Devices"));
    const QString remembered = config.ReadConfig(QStringLiteral("device1"), QString());
    const QStringList parts = remembered.split(QLatin1Char('&'), Qt::KeepEmptyParts);
    if (parts.size() >= 2) {
        const QString value = QStringLiteral("%1&%2").arg(name, parts.at(1));
        config.WriteConfig(QStringLiteral("device1"), value);
        KIV_LOG_INFO("write device {}", value);
    } else {
        KIV_LOG_INFO("size is {}", parts.size());
    }
    config.endGroup();
}

// Polling runs only for network devices. In test mode the thread is started but polling is not
// requested, and the flag already reads as stopped.
void protocolClient::startQueryTh()
{
    if (strConnectType != NET_CONNECT) {
        KIV_LOG_INFO("only net use thread query status");
        return;
    }
    startStatusThread();
    if (bTestMode) {
        isStopThQuery = true;
        return;
    }
    isStopThQuery = false;
    emit doStartGetScanStatus();
}

// Returns true once flag equals until. Each round sleeps up to sleepMs in a local event loop,
// which getStopScanQueryResult can end early. After kStopConfirmBoundMs the flag is forced to
// until and false is returned.
bool protocolClient::waitForFlag(std::atomic<bool> &flag, bool until, int sleepMs, const char *waitLog)
{
    QElapsedTimer waited;
    waited.start();
    while (flag != until) {
        if (waited.elapsed() > threadGetScanStatus::kStopConfirmBoundMs) {
            KIV_LOG_ERROR("waited {} ms in vain, going on as stopped", waited.elapsed());
            flag = until;
            return false;
        }
        if (waitLog)
            KIV_LOG_INFO("{}", waitLog);
        // An event-loop sleep that the stop confirmation ends early.
        QEventLoop sleep;
        QTimer::singleShot(sleepMs, &sleep, &QEventLoop::quit);
        // Registered so that a stop confirmation can quit this loop.
        flagWaits.append(&sleep);
        QElapsedTimer slept;
        slept.start();
        // Checked again just before exec, so a confirmation that arrived since the loop test does
        // not cost a full sleep.
        if (flag != until)
            sleep.exec();
        flagWaits.removeOne(&sleep);
        // While the application quits (the last window closed, a side window
        // among them), a loop returns at once and delivers nothing: the
        // confirmation, queued to this thread, is delivered here instead, at
        // the sleep's pace rather than in a busy loop.
        if (flag != until && slept.elapsed() < sleepMs / 2) {
            // For example, with sleepMs 200 and a loop that returned after 10 ms, the posted
            // events are delivered here and then 90 ms are slept, which is 200/2 − 10.
            QCoreApplication::sendPostedEvents();
            if (flag != until)
                QThread::msleep(static_cast<unsigned long>(qMax<qint64>(0, sleepMs / 2 - slept.elapsed())));
        }
    }
    return true;
}

// The stop request is always emitted. The polling is counted as stopped at once in end or continue
// mode, in test mode, or with no status thread. Only network connections wait for confirmation, in
// steps of 200 ms.
void protocolClient::stopQueryTh()
{
    emit doStopScanQueryThread();
    if (strScanMode == kScanModeEnd || strScanMode == kScanModeContinue) {
        KIV_LOG_INFO("is already stop net thread query");
        isStopThQuery = true;
    }
    if (bTestMode)
        isStopThQuery = true;
    if (!pStatusThread)
        isStopThQuery = true; // shut down: nothing polls any more
    KIV_LOG_INFO("isStopThQuery is {}", isStopThQuery.load());
    if (strConnectType == NET_CONNECT)
        waitForFlag(isStopThQuery, true, 200, "wait thread query end");
}

// Only a successful stop counts. The flag is set first, so each waiting loop that quits rechecks
// it and returns.
void protocolClient::getStopScanQueryResult(bool isOk)
{
    if (!isOk)
        return;
    isStopThQuery = true;
    for (QEventLoop *wait : qAsConst(flagWaits))
        wait->quit();
}

// Stopping before exit. On a network connection it waits in steps of 300 ms and then releases the
// client. On USB it waits only for a running cancel to finish.
void protocolClient::exitWithStopThQuery()
{
    emit doStopScanQueryThread();
    if (strScanMode == kScanModeEnd || strScanMode == kScanModeContinue) {
        KIV_LOG_INFO("is already stop net thread query");
        isStopThQuery = true;
    }
    if (bTestMode) {
        KIV_LOG_INFO("is test mode not have thread query status");
        isStopThQuery = true;
    }
    if (!pStatusThread)
        isStopThQuery = true;
    KIV_LOG_INFO("isStopThQuery is {}", isStopThQuery.load());
    if (strConnectType == NET_CONNECT) {
        waitForFlag(isStopThQuery, true, 300, nullptr);
        releaseClient(!bScanStarted, "del client");
        return;
    }
    // bCancelRun is waited back to false, with the same time bound as the polling stop.
    if (bCancelRun) {
        KIV_LOG_INFO("wait cacel scan");
        waitForFlag(bCancelRun, false, 300, nullptr);
        KIV_LOG_INFO("cacel scan finsh do exit mian ui wait ");
    }
    KIV_LOG_INFO("usb not need stop thread query");
}

// Restart and first-status are both set, so the next report runs scanInit again and reaches the
// receiver with restart as true.
void protocolClient::getReStartUsbQueryTh()
{
    bStatusRestart = true;
    bFirstStatus = true;
    // clientMaker is called on the calling thread; the client it makes is created on the link only
    // when there is none.
    runOnLink([this, make = clientMaker()] {
        if (pClient) {
            KIV_LOG_INFO("not need new usb client");
            return;
        }
        putClient(make());
        if (pClient->ConnectDevice())
            KIV_LOG_INFO("winusb connect success");
        else
            KIV_LOG_INFO("winusb connect fail");
    });
    // Runs after the lambda, whether the client was just made or already existed.
    releaseClient(true, "winusb client del");
    wekCommon::kivSleepMs(100);
    if (bTestMode) {
        isStopThQuery = true;
        return;
    }
    isStopThQuery = false;
    emit doStartGetScanStatus();
}
