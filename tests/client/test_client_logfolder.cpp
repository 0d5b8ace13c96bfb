// The library's own log goes under the temporary folder only when that
// folder's scan/logs is this user's own; a folder others may write into is
// left alone and the log stays beside the program. The check runs in a copy
// of this program in a folder of its own, so the log it makes beside the
// program stays out of the build tree.
#include "../support/privateProgram.h"
#include "kivcommlog.h"
#include "kivmfpclinet.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <spdlog/sinks/rotating_file_sink.h>
#include <sys/stat.h>

namespace {
const char *const kChildSwitch = "KIV_TEST_LOGFOLDER_CHILD";
}

TEST(ClientLogFolder, OpenTemporaryFolderIsNotUsed)
{
    PrivateProgram copy(QCoreApplication::applicationFilePath());
    ASSERT_TRUE(copy.isValid());
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildSwitch), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.start(copy.path(), {QStringLiteral("--gtest_filter=ClientLogFolderChild.*")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString output = QString::fromUtf8(child.readAllStandardOutput());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[       OK ] ClientLogFolderChild.OpenTemporaryFolderIsNotUsed")))
        << output.toStdString();
    EXPECT_TRUE(QFile::exists(copy.dir() + QStringLiteral("/logs/kivCommon.log")));
}

TEST(ClientLogFolderChild, OpenTemporaryFolderIsNotUsed)
{
    if (!qEnvironmentVariableIsSet(kChildSwitch))
        GTEST_SKIP() << "runs only as the child of ClientLogFolder.OpenTemporaryFolderIsNotUsed";
    // The library makes its own logger, not the one every test program makes.
    spdlog::drop(KivCommLog::CommLoggerName);
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString scan = tmp.filePath(QStringLiteral("scan"));
    ASSERT_TRUE(QDir().mkpath(scan));
    ASSERT_EQ(::chmod(QFile::encodeName(scan).constData(), 0777), 0);
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));

    QString device;
    QString address = QStringLiteral("127.0.0.1");
    KivMfpClinet client(device, address, 9, 0, 0, {QStringLiteral("yes")});

    EXPECT_TRUE(QDir(scan).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    const auto logger = spdlog::get(KivCommLog::CommLoggerName);
    ASSERT_TRUE(logger);
    auto sink = std::dynamic_pointer_cast<spdlog::sinks::rotating_file_sink_mt>(logger->sinks().at(0));
    ASSERT_TRUE(sink);
    EXPECT_EQ(QString::fromStdString(sink->filename()),
              QCoreApplication::applicationDirPath() + QStringLiteral("/logs/kivCommon.log"));
}
