/*
 * Polls whether the device can be reached until stopQuery sets the stop flag: a USB device by
 * whether its printer device node exists, a network device by whether its ping output contains
 * "ms". A fixed pause separates rounds. The constructor splits the device info once, and report
 * emits sendDeviceStatus only when presence changes. The mutex guards the stop flag, so stopQuery
 * may come from another thread, but the loop checks it only at the start of a round.
 */
#include "threadScanState.h"

#include "common/kivLog.h"
#include "common/wekcommon.h"

#include <QEventLoop>
#include <QFile>
#include <QStringList>
#include <QTimer>

threadScanState::threadScanState(const QString &deviceInfo, QObject *parent) : QObject(parent)
{
    QMutexLocker lock(&mutex);
    bStop = false;
    bPresent = false;
    strDevInfo = deviceInfo;
    init();
}

void threadScanState::init()
{
    if (strDevInfo.isEmpty())
        return;
    // Missing fields read as empty. With empty info, or any type other than NET_CONNECT, the loop
    // probes the USB node.
    const QStringList fields = strDevInfo.split(QLatin1Char(';'), Qt::KeepEmptyParts);
    strConnectType = fields.value(0);
    strAddress = fields.value(2);
    KIV_LOG_DEBUG("connect type is {}", strConnectType == NET_CONNECT ? "net" : "usb");
}

void threadScanState::stopQuery()
{
    QMutexLocker lock(&mutex);
    bStop = true;
}

void threadScanState::delayMSec(unsigned int ms)
{
    QEventLoop loop;
    QTimer::singleShot(int(ms), &loop, &QEventLoop::quit);
    loop.exec();
}

void threadScanState::report(bool present, const char *foundText, const char *lostText)
{
    // bPresent starts false, so a device absent in the first round raises no signal.
    if (present && !bPresent) {
        KIV_LOG_DEBUG("{}", foundText);
        emit sendDeviceStatus(true);
        bPresent = true;
    } else if (!present && bPresent) {
        KIV_LOG_DEBUG("{}", lostText);
        emit sendDeviceStatus(false);
        bPresent = false;
    }
}

void threadScanState::queryScannerStatus()
{
    const QString deviceNode = wekCommon::isKylinV10Sp1() ? QStringLiteral("/dev/usb/lp1")
                                                          : QStringLiteral("/dev/usb/lp0");
    for (;;) {
        {
            QMutexLocker lock(&mutex);
            if (bStop) {
                KIV_LOG_DEBUG("exit api query.....");
                return;
            }
        }
        if (strConnectType != NET_CONNECT) {
            report(QFile::exists(deviceNode), "usb设备连接成功", "usb设备断开");
        } else {
            // The bounded probe pings IPv4 addresses only.
            strPingOutput = QString::fromUtf8(wekCommon::pingOutput(strAddress));
            report(strPingOutput.contains(QLatin1String("ms")), "device connect success", "网络断开,尝试重新连接");
            strPingOutput.clear();
        }
        delayMSec(kRoundPauseMs);
    }
}
