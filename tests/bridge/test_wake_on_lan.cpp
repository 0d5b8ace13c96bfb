// The main window's wake-on-LAN packet, sent for real only inside a network
// namespace of the test's own (a user namespace, so no privileges needed).
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace {

struct HelperRun
{
    bool isolated = false;
    QStringList datagrams;
    QString output;
};

HelperRun runIsolated(const QString &mac)
{
    HelperRun run;
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    if (unshare.isEmpty())
        return run;
    QProcess process;
    process.start(unshare, {QStringLiteral("-rn"), QStringLiteral(KIV_WOL_HELPER), mac});
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished(3000);
    }
    run.output = QString::fromLocal8Bit(process.readAllStandardOutput() + process.readAllStandardError());
    run.isolated = run.output.contains(QStringLiteral("ready")) && process.exitCode() == 0;
    for (const QString &line : run.output.split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("datagram ")))
            run.datagrams << line.mid(9);
    }
    return run;
}

} // namespace

TEST(WakeOnLan, MagicPacketGoesToPort4343OfEveryBroadcastAddress)
{
    const HelperRun run = runIsolated(QStringLiteral("01:23:45:67:89:AB"));
    if (!run.isolated)
        GTEST_SKIP() << "no network namespace of our own here: " << run.output.toStdString();
    const QString packet = QStringLiteral(" ffffffffffff") + QStringLiteral("0123456789ab").repeated(16);
    // The namespace's loopback has two addresses, each with its broadcast address.
    QStringList received = run.datagrams;
    received.sort();
    EXPECT_EQ(received, (QStringList{QStringLiteral("127.255.255.255:4343") + packet,
                                     QStringLiteral("127.9.9.255:4343") + packet}));
}

TEST(WakeOnLan, RefusedAddressesSendNothing)
{
    for (const char *mac : {"01:23:45:67:89", "01-23-45-67-89-AB", "0G:23:45:67:89:AB"}) {
        SCOPED_TRACE(mac);
        const HelperRun run = runIsolated(QString::fromLatin1(mac));
        if (!run.isolated)
            GTEST_SKIP() << "no network namespace of our own here: " << run.output.toStdString();
        EXPECT_TRUE(run.datagrams.isEmpty());
    }
}
