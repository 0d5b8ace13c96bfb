// The main window's wake-on-LAN packet, sent for real only inside a network
// namespace of the test's own (a user namespace, so no privileges needed).
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace {

// Exit codes of the helper (wolNetnsHelper.cpp) that mean "no namespace to
// send in", as opposed to a failure of the send itself.
constexpr int kUnshareFailed = 1; // unshare itself, where user namespaces are not allowed
constexpr int kHelperNotIsolated = 3;
constexpr int kHelperSetUpFailed = 4;

struct HelperRun
{
    // Empty when the helper ran in its namespace; else why it could not.
    QString noNamespace;
    bool ended = false;
    QProcess::ExitStatus status = QProcess::CrashExit;
    int code = -1;
    QStringList datagrams;
    QString output;
};

HelperRun runIsolated(const QString &mac)
{
    HelperRun run;
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    if (unshare.isEmpty()) {
        run.noNamespace = QStringLiteral("no unshare command");
        return run;
    }
    QProcess process;
    process.start(unshare, {QStringLiteral("-rn"), QStringLiteral(KIV_WOL_HELPER), mac});
    run.ended = process.waitForFinished(30000);
    if (!run.ended) {
        process.kill();
        process.waitForFinished(3000);
    }
    run.status = process.exitStatus();
    run.code = process.exitCode();
    run.output = QString::fromLocal8Bit(process.readAllStandardOutput() + process.readAllStandardError());
    const bool ready = run.output.contains(QStringLiteral("ready"));
    if (!ready && run.ended && run.status == QProcess::NormalExit) {
        if (run.code == kUnshareFailed && run.output.startsWith(QStringLiteral("unshare:")))
            run.noNamespace = QStringLiteral("no network namespace of our own here (user namespaces not allowed)");
        else if (run.code == kHelperNotIsolated)
            run.noNamespace = QStringLiteral("the namespace has other interfaces than loopback");
        else if (run.code == kHelperSetUpFailed)
            run.noNamespace = QStringLiteral("loopback could not be set up in the namespace");
    }
    for (const QString &line : run.output.split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("datagram ")))
            run.datagrams << line.mid(9);
    }
    return run;
}

// A helper that got its namespace must also have ended cleanly: a crash or
// a sanitizer report after the packets is a failure, not a reason to skip.
void expectCleanEnd(const HelperRun &run)
{
    EXPECT_TRUE(run.ended) << run.output.toStdString();
    EXPECT_EQ(run.status, QProcess::NormalExit) << run.output.toStdString();
    EXPECT_EQ(run.code, 0) << run.output.toStdString();
}

} // namespace

TEST(WakeOnLan, MagicPacketGoesToPort4343OfEveryBroadcastAddress)
{
    const HelperRun run = runIsolated(QStringLiteral("01:23:45:67:89:AB"));
    if (!run.noNamespace.isEmpty())
        GTEST_SKIP() << run.noNamespace.toStdString() << ": " << run.output.toStdString();
    expectCleanEnd(run);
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
        if (!run.noNamespace.isEmpty())
            GTEST_SKIP() << run.noNamespace.toStdString() << ": " << run.output.toStdString();
        expectCleanEnd(run);
        EXPECT_TRUE(run.datagrams.isEmpty());
    }
}
