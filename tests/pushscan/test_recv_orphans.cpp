// What a push host starting on a folder clears away: the hidden temporary
// files of pushes whose process has ended, and nothing else.
#include "pushScan/pushScanOutputFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The id of a process that has run and ended.
pid_t endedProcess()
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

// A process that runs until it is ended.
struct RunningProcess
{
    RunningProcess() : pid(::fork())
    {
        if (pid == 0) {
            ::pause();
            ::_exit(0);
        }
    }
    ~RunningProcess()
    {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    pid_t pid;
};

bool writeFile(const QString &path, const QByteArray &bytes = QByteArray("partial"))
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QString temporaryName(qint64 pid, const char *number)
{
    return QStringLiteral(".kivpush-%1-%2.part").arg(pid).arg(QLatin1String(number));
}

} // namespace

TEST(PushOrphans, OnlyTheTemporariesOfEndedProcessesGo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const pid_t ended = endedProcess();
    const pid_t otherEnded = endedProcess();
    RunningProcess running;
    const QString d = QString::number(ended);

    const QStringList removed{
        temporaryName(ended, "0"),
        temporaryName(ended, "17"),
        temporaryName(otherEnded, "3"),
        temporaryName(2147483647, "0"), // above any process id in use
    };
    const QStringList kept{
        temporaryName(::getpid(), "0"),     // this process
        temporaryName(running.pid, "4"),    // another process that runs
        QStringLiteral(".kivpush-%1-0.part.bak").arg(d),
        QStringLiteral(".kivpush-%1-0.PART").arg(d),
        QStringLiteral(".kivpush-%1-0.part~").arg(d),
        QStringLiteral("kivpush-%1-0.part").arg(d),
        QStringLiteral("x.kivpush-%1-0.part").arg(d),
        QStringLiteral(".kivpush-%1.part").arg(d),
        QStringLiteral(".kivpush-0%1-0.part").arg(d),
        QStringLiteral(".kivpush-%1-01.part").arg(d),
        QStringLiteral(".kivpush-%1-x.part").arg(d),
        QStringLiteral(".kivpush--0.part"),
        QStringLiteral(".kivpush-9999999999-0.part"), // no process id
        QStringLiteral("page.jpg"),
    };
    for (const QString &name : removed + kept)
        ASSERT_TRUE(writeFile(dir.filePath(name))) << name.toStdString();

    // Named like an ended process's temporary, but a link (to a file
    // elsewhere, which must not be touched), a folder, and one a level down.
    const QString target = elsewhere.filePath(QStringLiteral("precious.jpg"));
    ASSERT_TRUE(writeFile(target, "precious"));
    const QString link = temporaryName(ended, "5");
    ASSERT_TRUE(QFile::link(target, dir.filePath(link)));
    const QString folder = temporaryName(ended, "6");
    ASSERT_TRUE(QDir(dir.path()).mkdir(folder));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    const QString below = QStringLiteral("sub/") + temporaryName(ended, "7");
    ASSERT_TRUE(writeFile(dir.filePath(below)));
    // An ended process's name, but a process that runs holds it locked: a
    // host in another process id space writes it.
    const QString locked = temporaryName(ended, "8");
    ASSERT_TRUE(writeFile(dir.filePath(locked)));
    const int lockFd = ::open(QFile::encodeName(dir.filePath(locked)).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(lockFd, 0);
    ASSERT_EQ(::flock(lockFd, LOCK_EX), 0);

    EXPECT_EQ(pushScanOutputFile::removeOrphans(dir.path()), removed.size());

    for (const QString &name : removed)
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(name))) << name.toStdString();
    for (const QString &name : kept + QStringList{folder, below, locked})
        EXPECT_TRUE(QFileInfo::exists(dir.filePath(name))) << name.toStdString();
    EXPECT_TRUE(QFileInfo(dir.filePath(link)).isSymLink());
    QFile precious(target);
    ASSERT_TRUE(precious.open(QIODevice::ReadOnly));
    EXPECT_EQ(precious.readAll(), QByteArray("precious"));
    ::close(lockFd);

    // Once the lock is gone the file goes too; a folder that is not there
    // has nothing to clear.
    EXPECT_EQ(pushScanOutputFile::removeOrphans(dir.path()), 1);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(locked)));
    EXPECT_EQ(pushScanOutputFile::removeOrphans(dir.filePath(QStringLiteral("missing"))), 0);
}

// A temporary is locked while it is written, so that another host, which
// takes the lock before it removes a file, keeps it whatever the process id
// in its name means there.
TEST(PushOrphans, AFileBeingWrittenIsLocked)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    pushScanOutputFile file;
    ASSERT_TRUE(file.createTemporary(dir.path()));
    const int other = ::open(QFile::encodeName(file.path()).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    EXPECT_EQ(::flock(other, LOCK_EX | LOCK_NB), -1);
    EXPECT_EQ(errno, EWOULDBLOCK);
    ::close(other);
}
