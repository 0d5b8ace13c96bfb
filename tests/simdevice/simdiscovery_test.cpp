// The simulated device's discovery responder: probes logged, scripted replies
// from distinct loopback sources, and the kiv-simdevice command line.
#include "simdiscovery.h"
#include "simdiscoverycli.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QProcess>
#include <QTcpServer>
#include <QUdpSocket>

using namespace kivsim;

namespace {

// Collects the datagrams that reach socket within the time given.
QList<QNetworkDatagram> receiveFor(QUdpSocket &socket, int count, int timeoutMs)
{
    QList<QNetworkDatagram> got;
    QElapsedTimer timer;
    timer.start();
    while (got.size() < count && timer.elapsed() < timeoutMs) {
        // Waiting in 100 ms slices keeps the deadline checked; a slice with nothing to read just
        // goes back to test the time.
        if (!socket.hasPendingDatagrams() && !socket.waitForReadyRead(100))
            continue;
        while (socket.hasPendingDatagrams())
            got << socket.receiveDatagram();
    }
    return got;
}

// Lines before the match are read and dropped, so a later call sees only what follows. An empty
// string means no match came within timeoutMs.
QString lineStartingWith(QProcess &process, const QString &start, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        while (process.canReadLine()) {
            const QString line = QString::fromUtf8(process.readLine()).trimmed();
            if (line.startsWith(start))
                return line;
        }
        // canReadLine needs a whole line. Waiting 100 ms at a time keeps the deadline checked
        // while output is partial or absent.
        process.waitForReadyRead(100);
    }
    return QString();
}

} // namespace

TEST(SimDiscovery, LogsProbesAndAnswersFromScriptedSources)
{
    SimDiscovery device;
    ASSERT_TRUE(device.start());
    device.setReplies({SimDiscoveryReply::of("127.0.0.2", QByteArray("Quelmar.M1.a\0junk", 17)),
                       SimDiscoveryReply::of("127.0.0.3", "late.M2.b", 300),
                       SimDiscoveryReply::of("127.0.0.4", "nodot", 0, 2),
                       SimDiscoveryReply::of("10.0.0.1", "never.sent.x")});
    QUdpSocket client;
    ASSERT_TRUE(client.bind(QHostAddress(QHostAddress::LocalHost), 0));
    ASSERT_GT(client.writeDatagram("who", QHostAddress::LocalHost, device.port()), -1);

    // Exactly four are expected: three undelayed sends from the two sources, one of them twice,
    // plus the delayed one. The dropped source must also be left out of repliesSent.
    const QList<QNetworkDatagram> replies = receiveFor(client, 4, 5000);
    ASSERT_EQ(replies.size(), 4);
    QStringList seen;
    // Hex keeps every payload byte, including the NUL and the bytes after it, comparable as text
    // next to the sender.
    for (const QNetworkDatagram &d : replies)
        seen << d.senderAddress().toString() + "=" + QString::fromLatin1(d.data().toHex());
    // The undelayed replies leave from different sockets, so only the delayed
    // one has a fixed place: last.
    QStringList undelayed = seen.mid(0, 3);
    undelayed.sort();
    EXPECT_EQ(undelayed, (QStringList{"127.0.0.2=" + QByteArray("Quelmar.M1.a\0junk", 17).toHex(),
                                      "127.0.0.4=" + QByteArray("nodot").toHex(),
                                      "127.0.0.4=" + QByteArray("nodot").toHex()}));
    // The 300 ms delay puts this reply after the others, whatever order the undelayed sockets
    // deliver in.
    EXPECT_EQ(seen.value(3), "127.0.0.3=" + QByteArray("late.M2.b").toHex());
    EXPECT_EQ(device.repliesSent(), 4);

    // The one probe keeps the client's loopback address, its port picked at bind time and the
    // payload unchanged.
    const QVector<SimDiscoveryProbe> probes = device.probes();
    ASSERT_EQ(probes.size(), 1);
    EXPECT_EQ(probes[0].source, QHostAddress(QHostAddress::LocalHost));
    EXPECT_EQ(probes[0].sourcePort, client.localPort());
    EXPECT_EQ(probes[0].payload, QByteArray("who"));
}

TEST(SimDiscovery, FloodSendsDistinctNames)
{
    SimDiscovery device;
    ASSERT_TRUE(device.start());
    SimDiscoveryFlood flood;
    flood.count = 50;
    device.setFlood(flood);
    QUdpSocket client;
    ASSERT_TRUE(client.bind(QHostAddress(QHostAddress::LocalHost), 0));
    client.writeDatagram("who", QHostAddress::LocalHost, device.port());
    // The flood numbers its names from 1 up to count; only the first and last are checked.
    const QList<QNetworkDatagram> replies = receiveFor(client, 50, 5000);
    ASSERT_EQ(replies.size(), 50);
    EXPECT_EQ(replies.first().data(), QByteArray("Quelmar.F1.x"));
    EXPECT_EQ(replies.last().data(), QByteArray("Quelmar.F50.x"));
}

TEST(SimDiscovery, LoopbackOnly)
{
    SimDiscovery device;
    // start refuses a non-loopback address, and the any-address as well.
    EXPECT_FALSE(device.start(QHostAddress(QStringLiteral("10.0.0.1"))));
    EXPECT_FALSE(device.start(QHostAddress::AnyIPv4));

    const struct
    {
        const char *text;
        bool ok;
    } replies[] = {{"127.0.0.2=Quelmar.M1.a", true}, {"127.0.0.3=", true}, {"10.0.0.2=x.y.z", false},
                   {"=x.y.z", false}, {"nothing", false}};
    // A reply text is "address=payload". An empty payload is accepted; a non-loopback address, an
    // empty address or a missing '=' is refused.
    for (const auto &r : replies) {
        SimDiscoveryReply reply;
        EXPECT_EQ(SimDiscoveryCli::parseReply(r.text, &reply), r.ok) << r.text;
    }
    SimDiscoveryReply nul;
    // The command line writes a NUL as backslash-zero, and parseReply turns it into a real zero
    // byte, giving 8 bytes.
    ASSERT_TRUE(SimDiscoveryCli::parseReply("127.0.0.2=a.b\\0junk", &nul));
    EXPECT_EQ(nul.payload, QByteArray("a.b\0junk", 8));

    const struct
    {
        const char *text;
        bool ok;
    } listens[] = {{"127.0.0.1:0", true}, {"127.0.0.5:16002", true}, {"0.0.0.0:16002", false},
                   {"192.168.1.2:16002", false}, {"127.0.0.1", false}, {"127.0.0.1:70000", false}};
    // A listen text needs address:port with a loopback address. Port 0 is accepted, and a port
    // past 65535 or a missing port is refused.
    for (const auto &l : listens) {
        SimListenOption listen;
        EXPECT_EQ(SimDiscoveryCli::parseListen(l.text, &listen), l.ok) << l.text;
    }
}

TEST(SimDiscoveryProgram, AnswersProbesAndListensWhereAsked)
{
    quint16 tcpPort = 0;
    {
        // Binding to port 0 picks a free port. The server closes at the end of the block so the
        // program can listen there.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        tcpPort = probe.serverPort();
    }
    QProcess device;
    device.start(QStringLiteral(KIV_SIMDEVICE_EXE),
                 {"--discovery", "--discovery-reply", "127.0.0.2=Quelmar.M1.A1", "--listen",
                  QStringLiteral("127.0.0.1:%1").arg(tcpPort), "--lifetime", "30"});
    ASSERT_TRUE(device.waitForStarted(10000));
    // The PORT line is read before the DISCOVERY line because lineStartingWith drops every line it
    // passes.
    EXPECT_EQ(lineStartingWith(device, "PORT ", 10000), QStringLiteral("PORT %1").arg(tcpPort));
    const QString discovery = lineStartingWith(device, "DISCOVERY ", 10000);
    ASSERT_FALSE(discovery.isEmpty());
    // The second space-separated field is the UDP port the program answers on.
    const quint16 port = quint16(discovery.section(' ', 1).toUInt());

    QUdpSocket client;
    ASSERT_TRUE(client.bind(QHostAddress(QHostAddress::LocalHost), 0));
    client.writeDatagram("KIVSCAN_QUERY", QHostAddress::LocalHost, port);
    const QList<QNetworkDatagram> replies = receiveFor(client, 1, 5000);
    ASSERT_EQ(replies.size(), 1);
    EXPECT_EQ(replies[0].senderAddress(), QHostAddress(QStringLiteral("127.0.0.2")));
    EXPECT_EQ(replies[0].data(), QByteArray("Quelmar.M1.A1"));
    // The program logs each probe as source address:port followed by the payload.
    EXPECT_EQ(lineStartingWith(device, "PROBE ", 5000),
              QStringLiteral("PROBE 127.0.0.1:%1 KIVSCAN_QUERY").arg(client.localPort()));

    device.terminate();
    EXPECT_TRUE(device.waitForFinished(10000));

    QProcess refused;
    // A non-loopback listen address makes the program exit by itself with code 2.
    refused.start(QStringLiteral(KIV_SIMDEVICE_EXE), {"--discovery", "--listen", "0.0.0.0:16002"});
    ASSERT_TRUE(refused.waitForFinished(10000));
    EXPECT_EQ(refused.exitCode(), 2);
}
