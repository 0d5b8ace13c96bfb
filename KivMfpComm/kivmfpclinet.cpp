// Client construction, transport choice, logger set-up, flags and accessors.
#include "kivmfpclinet.h"

#include "kivcommlog.h"
#include "kivmfpclientbase.h"
#include "kivmfpclienttcp.h"
#include "kivmfpclienttcphb7.h"
#include "kivmfpclienttcpr7700.h"
#include "kivmfpclienthb7linuxusb.h"
#include "kivmfpclientusb.h"
#include "kivprivatedir.h"
#include "kivstreaminput.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <mutex>
#include <spdlog/sinks/rotating_file_sink.h>

namespace {
std::mutex logCreatMutex;
int logCreatCount = 0;
const QString logVer = QStringLiteral("v6.1.73");
constexpr const char *LogPattern = "%Y-%m-%d %H:%M:%S.%e [%l] [%t] - <%s>|<%#>|<%!>,%v";
constexpr size_t LogFileBytes = 10485760;

// One reply frame may take as long as the transport's longest read without
// data: about 165 s on the common TCP link, 60 s for Hb7, 45 s for the R7700
// link, and the USB read limit of 45 s on the device node.
constexpr int CommonReplyMs = 3 * 55000;
constexpr int Hb7ReplyMs = 3 * 20000;
constexpr int R7700ReplyMs = 45000;
constexpr int NodeReplyMs = 45000;
} // namespace

KivMfpClinet::KivMfpClinet(QString &usbDeviceName, QString &ip, int port, int sendType, int family,
                           QStringList options)
{
    {
        std::lock_guard<std::mutex> lock(logCreatMutex);
        if (logCreatCount == 0) {
            const bool systemPath = !options.isEmpty() && options.first().toUpper() == QLatin1String("YES");
            creatLog(systemPath);
        }
        ++logCreatCount;
    }
    dataSendType = sendType;
    deviceType = family;
    input = std::make_unique<KivStreamInput>();

    if (!usbDeviceName.isEmpty() && usbDeviceName.contains(QLatin1String("/dev/usb/lp"))) {
        transport = new KivMfpClientUsb(usbDeviceName);
        replyDeadlineMs = NodeReplyMs;
    } else if (!usbDeviceName.isEmpty()) {
        if (deviceType == 4) {
            deviceType = 2;
            isMultiScan = true;
        }
        transport = new KivMfpClientHb7LinuxUsb(usbDeviceName);
        if (deviceType == 3) {
            isWzDevice = true;
            transport->setTimeOut(20, 300, 35000);
        }
        isLibUsb = true;
    } else {
        if (deviceType == 4) {
            deviceType = 2;
            isMultiScan = true;
        }
        if (deviceType == 2) {
            transport = new KivMfpClientTcpR7700(ip, port);
            replyDeadlineMs = R7700ReplyMs;
        } else if (deviceType == 5) {
            transport = new KivMfpClientTcpHb7(ip, port);
            replyDeadlineMs = Hb7ReplyMs;
        } else {
            transport = new KivMfpClientTcp(ip, port);
            replyDeadlineMs = CommonReplyMs;
        }
    }
}

KivMfpClinet::~KivMfpClinet()
{
    delete continueStartResult;
    delete transport;
}

void KivMfpClinet::creatLog(bool useSystemPath)
{
    const QString appLog = QCoreApplication::applicationDirPath() + QStringLiteral("/logs/kivCommon.log");
    QString path = appLog;
    QString unsafeReason;
    if (useSystemPath) {
        // The shared temporary folder is only used when its scan/logs folders
        // are this user's own; otherwise the log stays beside the program.
        const QString scanDir = QStandardPaths::writableLocation(QStandardPaths::TempLocation) + QStringLiteral("/scan");
        if (kivEnsurePrivateDir(scanDir, &unsafeReason)
            && kivEnsurePrivateDir(scanDir + QStringLiteral("/logs"), &unsafeReason))
            path = scanDir + QStringLiteral("/logs/scanCommon.log");
        else
            unsafeReason = scanDir + QStringLiteral(": ") + unsafeReason;
    }
    // A log that cannot be created must not stop the client from working.
    // Its folder is made only with the log: a process that already has the
    // library's logger leaves the program's folder alone.
    try {
        if (!spdlog::get(KivCommLog::CommLoggerName)) {
            QDir().mkpath(QFileInfo(path).absolutePath());
            auto logger = spdlog::rotating_logger_mt(KivCommLog::CommLoggerName, path.toStdString(), LogFileBytes, 0, false);
            (void)logger;
        }
    } catch (const std::exception &e) {
        try {
            spdlog::error("cannot create the library log {}: {}", path.toStdString(), e.what());
        } catch (...) {
        }
    }
    try {
        spdlog::set_level(spdlog::level::info);
        spdlog::flush_on(spdlog::level::info);
        spdlog::set_pattern(LogPattern);
        KIVCOMM_LOG_INFO("\n\n");
        KIVCOMM_LOG_INFO("scanCommon is {}", logVer.toStdString());
        if (!unsafeReason.isEmpty())
            KIVCOMM_LOG_WARN("temporary log folder not used, {}", unsafeReason.toStdString());
    } catch (...) {
    }
}

bool KivMfpClinet::ConnectDevice()
{
    if (transport->connected)
        return true;
    input->clear();
    transport->connected = transport->ConnectDevice();
    return transport->connected;
}

void KivMfpClinet::Disconect()
{
    if (transport->Disconect())
        transport->connected = false;
    input->clear();
}

bool KivMfpClinet::IsConnected()
{
    return transport->connected;
}

void KivMfpClinet::setCacelScanFlag(bool flag)
{
    cancelScan = flag;
}

void KivMfpClinet::setClientExitFlag(bool flag)
{
    clientExit = flag;
    transport->setClientExit(flag);
}

void KivMfpClinet::setTimeOutMs(int first, int second, int third)
{
    if (transport)
        transport->setTimeOut(first, second, third);
}

QString KivMfpClinet::getScanTaskID()
{
    return scanTaskId;
}

QString KivMfpClinet::setScanTaskID(QString taskId)
{
    scanTaskId = taskId;
    return scanTaskId;
}

QString KivMfpClinet::getScanFileName(QString)
{
    return scanFileName;
}

QString KivMfpClinet::setScanFileName(QString fileName)
{
    scanFileName = fileName;
    return scanFileName;
}

QString KivMfpClinet::getWinUsbHandlePath()
{
    return transport ? transport->getDevicePath() : QString();
}
