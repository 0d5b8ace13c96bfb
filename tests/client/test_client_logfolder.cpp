// The library's own log goes under the temporary folder only when that
// folder's scan/logs is this user's own; a folder others may write into is
// left alone and the log stays beside the program.
#include "kivcommlog.h"
#include "kivmfpclinet.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <spdlog/sinks/rotating_file_sink.h>
#include <sys/stat.h>

TEST(ClientLogFolder, OpenTemporaryFolderIsNotUsed)
{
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
