// Single-instance guard between real processes.
#include "programSandbox.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <unistd.h>

namespace {
constexpr int kReadyTimeoutMs = 20000;
// Generous: a sanitizer build starts slowly on a loaded machine.
constexpr int kRunTimeoutMs = 90000;
constexpr unsigned kNobody = 65534;

void prepare(ProgramSandbox &box)
{
    // Logging off, automatic device search and the scan settings file, so each instance gets past
    // its configuration checks and keeps running.
    box.writeConfig({{"Log", "LogManage", "No"}, {"Devices", "deviceType", "AUTOFIND"}});
    box.writeScanSettings();
}

// Kills a process still running when the guard goes out of scope, also when an ASSERT leaves the
// test early, so no instance outlives its case; the 5 s wait keeps teardown from hanging.
struct ProcessGuard
{
    std::unique_ptr<QProcess> process;
    ~ProcessGuard()
    {
        if (process && process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
};
} // namespace

TEST(SingleInstance, SecondStartOfTheSameUserIsDetectedAndNoKeepsTheFirst)
{
    ProgramSandbox box(QStringLiteral("keep"));
    ASSERT_TRUE(box.isValid());
    prepare(box);
    // With -1 as the close delay this instance stays up until the guard kills it, which is what
    // lets the later checks find it still running.
    ProcessGuard first{box.start("yes", -1)};
    // The per-uid socket file appearing is the readiness signal; a second start before it could
    // miss the first instance.
    ASSERT_TRUE(waitForFile(box.socketPath(::getuid()), kReadyTimeoutMs)) << "first instance not listening";

    // The question is Chinese for the locale zh_CN only.
    const struct
    {
        const char *locale;
        const char *question;
    } locales[] = {
        {"", "scan client is already run do kill?"},
        {"zh_CN.UTF-8", "扫描客户端正在运行、是否关闭?"},
        {"zh_TW.UTF-8", "scan client is already run do kill?"},
    };
    for (const auto &l : locales) {
        // An empty locale adds no LC_ALL, so that row runs in the inherited environment.
        const QStringList env = *l.locale ? QStringList{QStringLiteral("LC_ALL=") + l.locale} : QStringList{};
        // Answering "no" to the kill question must end the second instance with code 0 and leave
        // the first alone.
        const ProgramRun second = box.run("no", -1, kRunTimeoutMs, env);
        ASSERT_TRUE(second.finished);
        EXPECT_EQ(second.status, QProcess::NormalExit);
        EXPECT_EQ(second.code, 0);
        // The notice names the executable and the uid, e.g. uid 1000 gives "<exe>-1000 already
        // running.".
        EXPECT_TRUE(second.err.contains(QStringLiteral("%1-%2 already running.").arg(box.exeName()).arg(::getuid())))
            << second.err.toStdString();
        // The auto-answer trace records the box kind "warn" followed by the question in the row's
        // language.
        EXPECT_TRUE(second.err.contains(QStringLiteral("auto-answer: warn|") + QString::fromUtf8(l.question)))
            << l.locale << "\n" << second.err.toStdString();
    }
    // Still running after a further 1 s means none of the three "no" answers ended the first
    // instance.
    EXPECT_FALSE(first.process->waitForFinished(1000));
    EXPECT_EQ(first.process->state(), QProcess::Running);
}

TEST(SingleInstance, TakeoverKillsExactlyTheFirstInstance)
{
    ProgramSandbox box(QStringLiteral("kill"));
    ASSERT_TRUE(box.isValid());
    prepare(box);
    ProcessGuard first{box.start("yes", -1)};
    ASSERT_TRUE(waitForFile(box.socketPath(::getuid()), kReadyTimeoutMs)) << "first instance not listening";

    // A bystander whose command line holds the program's name.
    ProcessGuard decoy{std::make_unique<QProcess>()};
    // With sh -c the third argument becomes $0, so the decoy's command line holds the program name
    // plus "-decoy" while it only sleeps.
    decoy.process->start(QStringLiteral("/bin/sh"),
                         {QStringLiteral("-c"), QStringLiteral("sleep 60"), box.exeName() + QStringLiteral("-decoy")});
    ASSERT_TRUE(decoy.process->waitForStarted(5000));

    // Answering "yes" makes this instance end the first one while it still exits normally itself.
    const ProgramRun second = box.run("yes", -1, kRunTimeoutMs);
    ASSERT_TRUE(second.finished);
    EXPECT_EQ(second.status, QProcess::NormalExit) << "the asking instance must not be killed";
    EXPECT_EQ(second.code, 0);

    ASSERT_TRUE(first.process->waitForFinished(10000)) << "first instance still running";
    // The first instance ends by a signal, which QProcess reports as a crash exit.
    EXPECT_EQ(first.process->exitStatus(), QProcess::CrashExit);
    // The decoy must survive: the takeover ends the first instance, not every process whose
    // command line holds the name.
    EXPECT_FALSE(decoy.process->waitForFinished(500));
    EXPECT_EQ(decoy.process->state(), QProcess::Running);

    // The killed instance left its socket file; the next start takes it over.
    ASSERT_TRUE(QFile::exists(box.socketPath(::getuid())));
    // A 300 ms close delay lets this start reach its main window and close; no "already running"
    // means the leftover socket file did not count as a live instance.
    const ProgramRun third = box.run("yes", 300, kRunTimeoutMs);
    ASSERT_TRUE(third.finished);
    EXPECT_EQ(third.status, QProcess::NormalExit);
    EXPECT_EQ(third.code, 0);
    EXPECT_FALSE(third.err.contains(QStringLiteral("already running"))) << third.err.toStdString();
}

TEST(SingleInstance, AnotherUsersInstanceIsNotSeen)
{
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    // Switching to another uid with setpriv needs root; without either the case is skipped, not
    // failed.
    if (::geteuid() != 0 || setpriv.isEmpty())
        GTEST_SKIP() << "needs root and setpriv to start an instance as another user";

    // Another user must reach the program, so it is copied into the shared
    // temporary folder; a machine with no room there cannot run this case.
    ProgramSandbox box(QStringLiteral("other"), ProgramSandbox::Placement::SharedTemporaryFolder);
    if (!box.isValid())
        GTEST_SKIP() << "no room for a copy of the program in " << QDir::tempPath().toStdString();
    prepare(box);
    ASSERT_TRUE(box.openToOtherUsers());
    // The list is a launcher prefix: setpriv sets real user and group to kNobody and clears
    // supplementary groups before the program runs.
    ProcessGuard other{box.start("yes", -1,
                                 {setpriv, QStringLiteral("--reuid=%1").arg(kNobody),
                                  QStringLiteral("--regid=%1").arg(kNobody), QStringLiteral("--clear-groups")})};
    // The other instance's socket path is keyed by its own uid, so this wait confirms it is
    // listening.
    ASSERT_TRUE(waitForFile(box.socketPath(kNobody), kReadyTimeoutMs)) << "other user's instance not listening";

    // This user's start goes all the way to its main window, which closes itself.
    const ProgramRun mine = box.run("yes", 300, kRunTimeoutMs);
    ASSERT_TRUE(mine.finished);
    EXPECT_EQ(mine.status, QProcess::NormalExit);
    EXPECT_EQ(mine.code, 0) << mine.err.toStdString();
    EXPECT_FALSE(mine.err.contains(QStringLiteral("already running"))) << mine.err.toStdString();
    EXPECT_FALSE(mine.err.contains(QStringLiteral("do kill?"))) << mine.err.toStdString();
    // The other user's instance is untouched, as no kill question was asked.
    EXPECT_EQ(other.process->state(), QProcess::Running);
}
