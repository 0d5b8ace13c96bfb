// KivScanner started as a real process: exit codes and logging.
#include "programSandbox.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

// Generous: a sanitizer build starts slowly on a loaded machine.
constexpr int kRunTimeoutMs = 90000;

// Switch values that keep a run short: the search finds nothing and asks.
#define KIV_BASE_LANGUAGE {"Language", "UiShow", "english"}

// Checks that the run ended by itself, normally and with the given code; every message carries the
// case label and the program's standard error. A failed finish check returns from this helper
// only, so the caller's later checks still run.
void expectNormalExit(const ProgramRun &run, int code, const char *what)
{
    ASSERT_TRUE(run.finished) << what << "\n" << run.err.toStdString();
    EXPECT_EQ(run.status, QProcess::NormalExit) << what << "\n" << run.err.toStdString();
    EXPECT_EQ(run.code, code) << what << "\n" << run.err.toStdString();
}

// Returns the file's lines without blank ones, e.g. the empty piece after a final newline; a
// missing or unreadable file gives an empty list, which callers assert against.
QStringList nonEmptyLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty())
            lines << line;
    }
    return lines;
}

} // namespace

TEST(StartupExit, MissingConfigurationExitsWithOneAfterTheMessage)
{
    ProgramSandbox box(QStringLiteral("noini"));
    ASSERT_TRUE(box.isValid());
    const ProgramRun run = box.run("yes", -1, kRunTimeoutMs);
    expectNormalExit(run, 1, "no ini");
    // The warning quotes the full expected path, the sandbox folder plus kivScanConfig.ini, which
    // this case never writes.
    EXPECT_TRUE(run.err.contains(QStringLiteral("auto-answer: warn|not find config file ")
                                 + box.dir() + QStringLiteral("/kivScanConfig.ini")))
        << run.err.toStdString();
}

TEST(StartupExit, CodesOfTheSearchAndTheMainWindow)
{
    // One row per start-up outcome: device type, whether scan settings exist, the answer given to
    // every box, the close delay and the expected exit code.
    const struct
    {
        const char *what;
        const char *deviceType;
        bool scanSettings;
        const char *answer;
        int closeAfterMs;
        int code;
        const char *boxText; // expected in the answered boxes
    } cases[] = {
        {"search cancelled", "", true, "no", -1, 1, "Can't find the device and manually add it?"},
        {"init fails without scan settings", "AUTOFIND", false, "yes", -1, 3, "kivScanSetDefault.ini fail"},
        {"nothing found, main window closed", "AUTOFIND", true, "yes", 300, 0, "Scanner not connected "},
        {"usb chosen, nothing found", "usb", true, "yes", 300, 0, "Please check if the USB cable is connected"},
    };
    for (const auto &c : cases) {
        // A fresh sandbox per row, so no configuration, settings or log from an earlier row
        // carries over.
        ProgramSandbox box(QStringLiteral("code"));
        ASSERT_TRUE(box.isValid());
        // In the first row the empty device type leads to the manual-add question, and answering
        // "no" ends with code 1.
        box.writeConfig({{"Log", "LogManage", "No"}, KIV_BASE_LANGUAGE, {"Devices", "deviceType", c.deviceType}});
        // Without the scan settings file the second row's initialisation fails and the program
        // ends with code 3.
        if (c.scanSettings)
            box.writeScanSettings();
        // Rows with a 300 ms close delay reach the main window, which closes itself and gives code
        // 0; rows with -1 end at a box.
        const ProgramRun run = box.run(c.answer, c.closeAfterMs, kRunTimeoutMs);
        expectNormalExit(run, c.code, c.what);
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.boxText))) << c.what << "\n" << run.err.toStdString();
    }
}

TEST(StartupLogging, RecordsFollowThePatternWithSourceLineAndFunction)
{
    ProgramSandbox box(QStringLiteral("logon"));
    ASSERT_TRUE(box.isValid());
    // The cancelled search of the exit-code table's first row, now with file logging on, so it
    // ends with code 1 and leaves a log.
    box.writeConfig({{"Log", "LogManage", "Yes"}, KIV_BASE_LANGUAGE, {"Devices", "deviceType", ""}});
    box.writeScanSettings();
    expectNormalExit(box.run("no", -1, kRunTimeoutMs), 1, "cancelled with logging on");

    const QStringList lines = nonEmptyLines(box.dir() + QStringLiteral("/logs/kivScanner.log"));
    ASSERT_FALSE(lines.isEmpty());
    const QRegularExpression pattern(QStringLiteral(
        "^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\\.\\d{3} \\[(info|warning|error)\\] \\[\\d+\\] - "
        "<[^<>|/]+\\.cpp>\\|<\\d+>\\|<[A-Za-z_~][A-Za-z0-9_]*>,.*$"));
    for (const QString &line : lines)
        EXPECT_TRUE(pattern.match(line).hasMatch()) << line.toStdString();

    // Exactly one version record, written from main.cpp at info level.
    const QRegularExpression version(QStringLiteral("\\[info\\] \\[\\d+\\] - <main\\.cpp>\\|<\\d+>\\|<\\w+>,scanner version V6\\.1\\.73$"));
    EXPECT_EQ(lines.filter(version).size(), 1);
    // The run ends through the no-ui return exactly once.
    EXPECT_EQ(lines.filter(QStringLiteral(",return fail with no ui ")).size(), 1);
}

TEST(StartupLogging, TemporaryFolderLogWhenAsked)
{
    ProgramSandbox box(QStringLiteral("logtmp"));
    ASSERT_TRUE(box.isValid());
    box.writeConfig({{"Log", "LogManage", "Yes"},
                     {"Language", "LogUseSysTempPath", "Yes"},
                     {"Devices", "deviceType", ""}});
    expectNormalExit(box.run("no", -1, kRunTimeoutMs), 1, "log under the temporary folder");
    // With LogUseSysTempPath the log moves to scan/logs under the temporary folder with a
    // different file name, and none is made in the program folder.
    const QStringList lines = nonEmptyLines(box.tmpDir() + QStringLiteral("/scan/logs/norvaScanner.log"));
    EXPECT_EQ(lines.filter(QStringLiteral("log name is norvaScanner.log")).size(), 1);
    EXPECT_FALSE(QFile::exists(box.dir() + QStringLiteral("/logs/kivScanner.log")));
}

// Each value but exactly "Yes" keeps file logging off; one start per case,
// so that a slow start-up (a sanitizer build on a loaded machine) has the
// case's whole time.
class StartupLoggingOff : public ::testing::TestWithParam<const char *>
{
};

TEST_P(StartupLoggingOff, RunsWithoutCrashOrLogFile)
{
    const char *off = GetParam();
    ProgramSandbox box(QStringLiteral("logoff"));
    ASSERT_TRUE(box.isValid());
    // The value is written verbatim, so "yes" and "YES" check that only the exact spelling turns
    // logging on.
    box.writeConfig({{"Log", "LogManage", off}, {"Devices", "deviceType", "AUTOFIND"}});
    box.writeScanSettings();
    // A 200 ms close delay: even with logging off the run must reach the main window and end with
    // code 0.
    expectNormalExit(box.run("yes", 200, kRunTimeoutMs), 0, off);
    EXPECT_FALSE(QFile::exists(box.dir() + QStringLiteral("/logs/kivScanner.log"))) << off;
}

INSTANTIATE_TEST_SUITE_P(LogManageValues, StartupLoggingOff, ::testing::Values("yes", "YES", "No"));

TEST(StartupLogging, UncreatableLogFileIsReportedAndStartUpGoesOn)
{
    ProgramSandbox box(QStringLiteral("logbad"));
    ASSERT_TRUE(box.isValid());
    box.writeConfig({{"Log", "LogManage", "Yes"}, {"Devices", "deviceType", "AUTOFIND"}});
    box.writeScanSettings();
    // A plain file where the log folder should be: the logger cannot be made.
    QFile blocker(box.dir() + QStringLiteral("/logs"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    const ProgramRun run = box.run("yes", 200, kRunTimeoutMs);
    expectNormalExit(run, 0, "no file logger");
    // The failure is printed on standard output, and start-up still reaches the main window.
    EXPECT_TRUE(run.out.contains(QStringLiteral("Log initialization failed: "))) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("main ui init finish"))) << run.out.toStdString();
}

TEST(StartupSearchLoad, ConfigurationWithoutDiscoverySettingsEndsWithTheFindMessage)
{
    ProgramSandbox box(QStringLiteral("nobcast"));
    ASSERT_TRUE(box.isValid());
    // The raw writer is used here where the other cases use writeConfig, and the run ends at the
    // find message instead of a search.
    box.writeRawConfig({{"Log", "LogManage", "No"}, KIV_BASE_LANGUAGE, {"Devices", "deviceType", "AUTOFIND"}});
    box.writeScanSettings();
    const ProgramRun run = box.run("yes", -1, kRunTimeoutMs);
    // The message window is the only window: dismissing it ends the program.
    expectNormalExit(run, 0, "no discovery settings");
    // The box kind here is "find", unlike the "warn" boxes of the other cases.
    EXPECT_TRUE(run.err.contains(QStringLiteral("auto-answer: find|Find Configuration Files kivScanConfig.ini fail")))
        << run.err.toStdString();
}

TEST(StartupSearchLoad, TemporaryCopiesOnlyInAPrivateFolder)
{
    // Runs once with the scan folder made by the program and once with it made beforehand, open to
    // others.
    for (const bool othersMayWrite : {false, true}) {
        ProgramSandbox box(QStringLiteral("cfgtmp"));
        ASSERT_TRUE(box.isValid());
        box.writeConfig({{"Log", "LogManage", "Yes"},
                         {"Language", "UiShow", "english"},
                         {"Language", "LogUseSysTempPath", "Yes"},
                         {"Show", "CfgFileUseSysTempPath", "Yes"},
                         {"Devices", "deviceType", ""}});
        box.writeScanSettings();
        const QString scan = box.tmpDir() + QStringLiteral("/scan");
        if (othersMayWrite) {
            ASSERT_TRUE(QDir().mkpath(scan));
            // Mode 0707: owner and others may read, write and enter the folder.
            ASSERT_TRUE(QFile::setPermissions(scan, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                        | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther));
        }
        // Both runs cancel the search and end with code 1.
        expectNormalExit(box.run("no", -1, kRunTimeoutMs), 1, othersMayWrite ? "open folder" : "private folder");

        const QString copy = scan + QStringLiteral("/kivScanConfig.ini");
        if (othersMayWrite) {
            // Nothing is written into a folder others may write into: copies
            // and log stay with the program.
            EXPECT_TRUE(QDir(scan).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
            EXPECT_TRUE(QFile::exists(box.dir() + QStringLiteral("/logs/kivScanner.log")));
        } else {
            QFile app(box.dir() + QStringLiteral("/kivScanConfig.ini"));
            QFile copied(copy);
            ASSERT_TRUE(app.open(QIODevice::ReadOnly) && copied.open(QIODevice::ReadOnly));
            // The temporary copy must equal the program's configuration byte for byte.
            EXPECT_EQ(copied.readAll(), app.readAll());
            EXPECT_TRUE(QFile::exists(scan + QStringLiteral("/logs/norvaScanner.log")));
            // The folder the program made itself carries no group or other write permission.
            EXPECT_EQ(QFileInfo(scan).permissions() & (QFile::WriteGroup | QFile::WriteOther), QFile::Permissions());
        }
    }
}
