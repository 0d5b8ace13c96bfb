// Runs the main window's wake-on-LAN inside a network namespace that the
// test made for it, and prints what a listener on the wake port received.
// It refuses to send anything when it sees any interface but loopback: the
// packet goes to every broadcast address, which must not reach a real network.
//
// Usage: kiv_wol_netns MAC   (run through "unshare -rn")
// Output: "ready", then one "datagram <to-address>:<to-port> <hex bytes>" line
// per packet.
// Exit codes: 0 done, 2 usage, 3 not isolated, 4 namespace set-up failed,
// 5 no listener.
#include "bridgeTestAccess.h"

#include "common/wekcommon.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QProcess>
#include <QStandardPaths>
#include <QUdpSocket>
#include <cstdio>

namespace {
constexpr quint16 kWakePort = 4343;
constexpr int kListenMs = 1500;
constexpr int kCommandMs = 5000;

bool onlyLoopback()
{
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &iface : interfaces) {
        if (!(iface.flags() & QNetworkInterface::IsLoopBack))
            return false;
    }
    return !interfaces.isEmpty();
}

bool runIp(const QStringList &arguments)
{
    const QString ip = QStandardPaths::findExecutable(QStringLiteral("ip"), {QStringLiteral("/usr/sbin"),
                                                                            QStringLiteral("/sbin"),
                                                                            QStringLiteral("/usr/bin"),
                                                                            QStringLiteral("/bin")});
    if (ip.isEmpty())
        return false;
    QProcess process;
    process.start(ip, arguments);
    return process.waitForFinished(kCommandMs) && process.exitStatus() == QProcess::NormalExit
           && process.exitCode() == 0;
}
} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2)
        return 2;
    if (!onlyLoopback()) {
        std::puts("not isolated");
        return 3;
    }
    // Loopback up, with a second address that has a broadcast address of its own.
    if (!runIp({QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lo"), QStringLiteral("up")})
        || !runIp({QStringLiteral("addr"), QStringLiteral("add"), QStringLiteral("127.9.9.1/24"), QStringLiteral("brd"),
                   QStringLiteral("127.9.9.255"), QStringLiteral("dev"), QStringLiteral("lo")}))
        return 4;

    QUdpSocket listener;
    if (!listener.bind(QHostAddress::AnyIPv4, kWakePort))
        return 5;
    std::puts("ready");
    std::fflush(stdout);

    {
        MainWindow window;
        MainWindowBridgeTestAccess::wakeOnLAN(window, QString::fromLocal8Bit(argv[1]));
    }

    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kListenMs) {
        listener.waitForReadyRead(100);
        while (listener.hasPendingDatagrams()) {
            const QNetworkDatagram datagram = listener.receiveDatagram();
            std::printf("datagram %s:%d %s\n", qPrintable(datagram.destinationAddress().toString()),
                        datagram.destinationPort(), datagram.data().toHex().constData());
        }
    }
    std::fflush(stdout);
    return 0;
}
