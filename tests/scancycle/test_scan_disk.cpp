// A scan into a folder that cannot take the file: a full 20 MB disk and a
// read-only one, each a tmpfs mounted in a mount namespace of the test's own
// (a user namespace, so no privileges are needed and nothing outside it
// changes). The box names the cause on this computer, not the device, and no
// partial file stays.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>

namespace {

struct HelperRun
{
    bool isolated = false; // the helper had its namespace and its tmpfs
    bool ended = false;    // and then ended normally with code 0
    QStringList boxes;
    QStringList entries;
    QString output;
};

// The helper has no test main: a sanitizer build gets the leak suppression
// of the offscreen platform that the test main gives every widget test.
QProcessEnvironment helperEnvironment(const QTemporaryDir &scratch)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString suppressions = scratch.filePath(QStringLiteral("lsan.supp"));
    QFile file(suppressions);
    if (file.open(QIODevice::WriteOnly))
        file.write("leak:libqoffscreen.so\n");
    const auto append = [&env](const QString &name, const QString &option) {
        const QString before = env.value(name);
        env.insert(name, before.isEmpty() ? option : before + QLatin1Char(':') + option);
    };
    append(QStringLiteral("LSAN_OPTIONS"), QStringLiteral("suppressions=") + suppressions);
    append(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("fast_unwind_on_malloc=0"));
    return env;
}

HelperRun runIsolated(const QTemporaryDir &scratch, const QString &folder, const char *mode)
{
    HelperRun run;
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    if (unshare.isEmpty())
        return run;
    QProcess process;
    process.setProcessEnvironment(helperEnvironment(scratch));
    process.start(unshare, {QStringLiteral("-rm"), QStringLiteral(KIV_FULL_DISK_HELPER), folder,
                            QString::fromLatin1(mode)});
    if (!process.waitForFinished(90000)) {
        process.kill();
        process.waitForFinished(3000);
    }
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    run.output = out + QString::fromLocal8Bit(process.readAllStandardError()).right(4000);
    const QStringList lines = out.split(QLatin1Char('\n'));
    run.isolated = lines.contains(QStringLiteral("ready"));
    run.ended = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    for (const QString &line : lines) {
        if (line.startsWith(QStringLiteral("box ")))
            run.boxes << line.mid(4).replace(QStringLiteral("\\n"), QStringLiteral("\n"));
        else if (line.startsWith(QStringLiteral("entry ")))
            run.entries << line.mid(6);
    }
    return run;
}

} // namespace

TEST(ScanDisk, AFullOrReadOnlyDiskIsNamedAndNoPartialFileStays)
{
    const struct
    {
        const char *mode;
        int cause;
        QStringList entries;
    } cases[] = {
        {"full", ENOSPC, {QStringLiteral("filler")}},
        {"readonly", EROFS, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        QTemporaryDir parent;
        ASSERT_TRUE(parent.isValid());
        const QString folder = parent.filePath(QStringLiteral("out"));
        ASSERT_TRUE(QDir().mkpath(folder));
        const HelperRun run = runIsolated(parent, folder, c.mode);
        if (!run.isolated)
            GTEST_SKIP() << "no mount namespace of our own here: " << run.output.toStdString();
        EXPECT_TRUE(run.ended) << run.output.toStdString();

        ASSERT_EQ(run.boxes.size(), 1) << run.boxes.join(QLatin1Char('\n')).toStdString();
        const QString box = run.boxes.first();
        EXPECT_TRUE(box.startsWith(QStringLiteral("tip|errcode:4096 info:The scanned file could not be saved on this "
                                                  "computer: ")))
            << box.toStdString();
        EXPECT_TRUE(box.contains(QString::fromLocal8Bit(std::strerror(c.cause)))) << box.toStdString();
        EXPECT_TRUE(box.contains(folder)) << box.toStdString();
        // Nothing sends the user to the device ("... please check the device").
        EXPECT_FALSE(box.contains(QStringLiteral("check"), Qt::CaseInsensitive)) << box.toStdString();
        // No page came in before the folder refused the first.
        EXPECT_TRUE(box.endsWith(QStringLiteral("\nNo page was stored."))) << box.toStdString();
        EXPECT_EQ(run.entries, c.entries);
    }
}
