// KivScanner with its real main window: the log file of a run without
// logging is gone after the window closed.
#include "programSandbox.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

TEST(MainWindowRun, LogFileRemovedAtExitWhenLoggingIsOff)
{
    ProgramSandbox box(QStringLiteral("logrm"));
    ASSERT_TRUE(box.isValid());
    // Logging off, English interface, devices found automatically.
    box.writeConfig({{"Log", "LogManage", "No"}, {"Language", "UiShow", "english"}, {"Devices", "deviceType", "AUTOFIND"}});
    box.writeScanSettings();
    // A log left by an earlier run with logging on.
    ASSERT_TRUE(QDir(box.dir()).mkpath(QStringLiteral("logs")));
    const QString log = box.dir() + QStringLiteral("/logs/kivScanner.log");
    // The log must be removed by the program, not merely left uncreated, so a file is put where it
    // writes.
    QFile earlier(log);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier run\n");
    earlier.close();

    // Message boxes are answered yes, the window closes 300 ms after it shows, and the run gets 30
    // s.
    const ProgramRun run = box.run("yes", 300, 30000);
    ASSERT_TRUE(run.finished) << run.err.toStdString();
    EXPECT_EQ(run.status, QProcess::NormalExit);
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    // Both lines show the window came up and then went through its normal exit.
    EXPECT_TRUE(run.out.contains(QStringLiteral("main ui init finish"))) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("exit MainWindow"))) << run.out.toStdString();
    EXPECT_FALSE(QFile::exists(log));
}

TEST(MainWindowRun, LogFileKeptWhenLoggingIsOn)
{
    ProgramSandbox box(QStringLiteral("logkeep"));
    ASSERT_TRUE(box.isValid());
    // The same run with logging on: the log stays and holds the start-up line.
    box.writeConfig({{"Log", "LogManage", "Yes"}, {"Language", "UiShow", "english"}, {"Devices", "deviceType", "AUTOFIND"}});
    box.writeScanSettings();
    const ProgramRun run = box.run("yes", 300, 30000);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    QFile log(box.dir() + QStringLiteral("/logs/kivScanner.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("main ui init finish"));
}
