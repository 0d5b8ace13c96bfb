// wekCommon: questions about the machine, ping, the event-loop wait and
// wake-on-LAN.
#include "wekcommon.h"

#include "kivLog.h"
#include "programClosing.h"
#include "systemProbe.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QProcess>
#include <QSysInfo>
#include <QTimer>
#include <QUdpSocket>
#include <algorithm>

namespace {
constexpr int kPingStartMs = 3000;
// Two echo requests are answered in about a second; a silent address must
// not hold the caller (often the UI thread) much longer.
constexpr int kPingFinishMs = 5000;
// After a kill, this waits up to one second for the process to end so its output can be read.
constexpr int kPingKillWaitMs = 1000;
// Each wait step is 50 ms, so a program that is closing is noticed within about that time.
constexpr int kPingStepMs = 50;
// Port 9 is the usual destination port for wake-on-LAN magic packets.
constexpr quint16 kWakeOnLanPort = 9;
} // namespace

int wekCommon::getSystemType()
{
    const QString product = QSysInfo::prettyProductName();
    KIV_LOG_INFO("prettyProductName is {}", product);
    const QString kernel = QSysInfo::kernelVersion();
    // The type is decided by kivprobe from the product name and kernel version. The checks below
    // only choose what to log.
    const int type = kivprobe::systemTypeFor(product, kernel);
    if (type == 7)
        KIV_LOG_INFO("is astara special");
    else if (type == 0 && !product.contains(QLatin1String("Windows")))
        KIV_LOG_WARN("system others");
    return type;
}

bool wekCommon::isKylinV10Sp1()
{
    const QString product = QSysInfo::prettyProductName();
    const QString kernel = QSysInfo::kernelVersion();
    KIV_LOG_INFO("prettyProductName is {}", product);
    KIV_LOG_INFO("kernelVersion is {}", kernel);
    return kivprobe::isKylinV10Sp1For(product, kernel);
}

bool wekCommon::isLoongarch()
{
    // Test switch (see testSeam.h): lets any machine take the LoongArch path.
    const QString forced = qEnvironmentVariable("KIV_TEST_LOONGARCH").toLower();
    // Only "yes" or "no", in any case, override the check. Any other value, or none, falls through
    // to the real check.
    if (forced == QLatin1String("yes") || forced == QLatin1String("no")) {
        KIV_LOG_INFO("loongarch forced {}", forced);
        return forced == QLatin1String("yes");
    }
    const QString product = QSysInfo::prettyProductName();
    KIV_LOG_INFO("prettyProductName is {}", product);
    // Products without "UnionTech" return false without reading the kernel version.
    if (!product.contains(QLatin1String("UnionTech")))
        return false;
    const QString kernel = QSysInfo::kernelVersion();
    KIV_LOG_INFO("kernelVersion is {}", kernel);
    return kivprobe::isLoongarchFor(product, kernel);
}

QString wekCommon::getMac()
{
    QString mac;
    const auto interfaces = QNetworkInterface::allInterfaces();
    // Later qualifying interfaces overwrite earlier ones. The result is the hardware address of
    // the last interface that is up, running, not loopback and has an IPv4 address, or empty text
    // if there is none.
    for (const QNetworkInterface &iface : interfaces) {
        const auto flags = iface.flags();
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning)
            || (flags & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry &entry : iface.addressEntries()) {
            const QHostAddress ip = entry.ip();
            if (ip == QHostAddress(QHostAddress::LocalHost))
                continue;
            if (ip.protocol() == QAbstractSocket::IPv4Protocol)
                mac = iface.hardwareAddress();
        }
    }
    return mac;
}

QByteArray wekCommon::pingOutput(QString address)
{
    // Only dotted IPv4 text reaches the process, and it is passed as a separate argument with no
    // shell involved.
    if (!kivprobe::isDottedIPv4(address)) {
        KIV_LOG_WARN("not an ipv4 address, no ping: {}", address);
        return QByteArray();
    }
    QProcess ping;
    ping.setProgram(QStringLiteral("ping"));
    // "-c 2" asks ping for two echo requests.
    ping.setArguments({QStringLiteral("-c"), QStringLiteral("2"), address});
    ping.start(QIODevice::ReadOnly);
    if (!ping.waitForStarted(kPingStartMs)) {
        KIV_LOG_WARN("ping could not be started");
        return QByteArray();
    }
    // In steps, so that a program that ends does not wait for the answer.
    QElapsedTimer waited;
    waited.start();
    // The loop ends when ping finishes, when the program starts closing, or after 5 s have passed
    // since the start.
    while (!ping.waitForFinished(kPingStepMs) && ping.state() != QProcess::NotRunning) {
        const bool closing = programClosing::underway();
        if (!closing && waited.elapsed() < kPingFinishMs)
            continue;
        if (closing)
            KIV_LOG_INFO("ping {} stopped, the program ends", address);
        else
            KIV_LOG_WARN("ping {} took too long, stopped", address);
        ping.kill();
        ping.waitForFinished(kPingKillWaitMs);
        // While closing, any partial output is discarded. After a timeout, the output read so far
        // is still returned.
        if (closing)
            return QByteArray();
        break;
    }
    return ping.readAllStandardOutput();
}

bool wekCommon::isPingOk(QString address)
{
    const QByteArray output = pingOutput(address);
    if (output.toUpper().contains("TTL"))
        KIV_LOG_INFO("contain ttl");
    // The answer comes from kivprobe. The TTL test above only writes to the log.
    return kivprobe::pingAnswered(output);
}

void wekCommon::kivSleepMs(int ms)
{
    QEventLoop loop;
    // Negative values become 0. The nested loop keeps handling other events, such as timers,
    // signals and UI input, during the wait, so callers must expect re-entry.
    QTimer::singleShot(std::max(ms, 0), &loop, &QEventLoop::quit);
    loop.exec();
}

void wekCommon::wakeOnLAN(QString mac)
{
    wakeOnLAN(mac, kWakeOnLanPort);
}

void wekCommon::wakeOnLAN(QString mac, quint16 port)
{
    KIV_LOG_INFO("mac is {}", mac);
    // Text shorter than 16 characters is rejected before the packet is built. "AA:BB:CC:DD:EE:FF"
    // has 17.
    if (mac.size() < 16) {
        KIV_LOG_INFO("mac {} invalid", mac);
        return;
    }
    const QByteArray packet = kivprobe::wakeOnLanPacket(mac);
    if (packet.isEmpty())
        return;

    QList<QString> broadcasts;
    const auto interfaces = QNetworkInterface::allInterfaces();
    // Every interface is scanned, including down ones. Entries without a broadcast address give
    // empty text and are skipped.
    for (const QNetworkInterface &iface : interfaces) {
        for (const QNetworkAddressEntry &entry : iface.addressEntries()) {
            const QString bcast = entry.broadcast().toString();
            if (bcast.isEmpty())
                continue;
            KIV_LOG_INFO("bcast is {}", bcast);
            broadcasts.append(bcast);
        }
    }
    QUdpSocket socket;
    for (const QString &bcast : broadcasts) {
        // One datagram goes to each broadcast address. The sent byte count, or -1 on failure, is
        // only logged.
        const qint64 sent = socket.writeDatagram(packet, QHostAddress(bcast), port);
        KIV_LOG_INFO("send magic pack ret is {}", sent);
    }
    KIV_LOG_INFO("finish send magic pack");
}
