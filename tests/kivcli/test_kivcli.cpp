// kiv-cli as a user runs it: bad arguments give the usage and exit code 2
// before anything is sent; results are one JSON document on stdout, with the
// log on stderr, so the output can be piped into a JSON tool.
#include "simdevice.h"

#include "../support/privateProgram.h"
#include "../support/scratchMount.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kivsim;

namespace {

// The result of one finished kiv-cli run. Both outputs stay empty and the exit code stays -1 when
// the run did not finish within the wait.
struct CliRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// kiv-cli run from a folder of its own: the library's log it writes beside
// itself stays out of the build tree.
QString cliPath()
{
    // The copy is static, so it is made once per test process and every run in every test reuses
    // it.
    static const PrivateProgram cli(QStringLiteral(KIV_CLI_PATH));
    return cli.path();
}

// Starts kiv-cli and waits up to 60 s. On a timeout it kills the process and waits for it, so no
// process outlives the QProcess. Output is read only after the process ends.
CliRun kivCli(const QStringList &args)
{
    QProcess p;
    p.start(cliPath(), args);
    CliRun r;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    // A crashed process counts as -1, like a timeout, because its exit code means nothing; a test
    // that expects 0, 2 or 4 then fails instead of passing by chance.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// Each test gets a fresh simulated device. If the device fails to start, the ASSERT in SetUp stops
// the test before its body runs.
class KivCliTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(device.start()); }
    QString port() const { return QString::number(device.port()); }
    SimDevice device;
};

TEST_F(KivCliTest, BadArgumentsGiveTheUsageWithoutConnecting)
{
    const QString p = port();
    // Every case must be refused by the argument check alone. These include a missing command, an
    // extra argument, and a port of 70000 (above 65535), 0 or text.
    const QList<QStringList> cases{
        {},
        {"--port", p, "bogus"},
        {"--port", p, "cancel"},
        {"--port", p, "print"},
        {"--port", p, "state", "all", "extra"},
        {"--port", "70000", "state"},
        {"--port", "0", "state"},
        {"--port", "abc", "state"},
        {"--port", p, "--encoding", "2", "state"},
        {"--port", p, "--encoding", "x", "state"},
        {"--port", p, "--family", "1", "state"},
        {"--port", p, "--family", "9", "state"},
        {"--port", p, "--batches", "0", "scan-continuous"},
        {"--port", p, "--no-such-option", "state"},
    };
    for (const QStringList &args : cases) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const CliRun r = kivCli(args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        EXPECT_TRUE(r.err.contains("Usage:")) << r.err.toStdString();
    }
    // This is checked once after all cases. A single case that had connected before giving its
    // usage would make the count nonzero.
    EXPECT_EQ(device.acceptedConnections(), 0);
}

TEST_F(KivCliTest, StateIsOneJsonDocumentForAJsonTool)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    QProcess cli, tool;
    // The CLI's stdout feeds the tool's stdin. json.tool exits nonzero unless the whole stream is
    // one JSON document, so a log line on stdout would fail the test.
    cli.setStandardOutputProcess(&tool);
    tool.start(python, {"-m", "json.tool"});
    cli.start(cliPath(), {"--port", port(), "state"});
    ASSERT_TRUE(cli.waitForFinished(60000));
    ASSERT_TRUE(tool.waitForFinished(60000));
    EXPECT_EQ(cli.exitCode(), 0);
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    const QJsonObject state = QJsonDocument::fromJson(tool.readAllStandardOutput()).object();
    EXPECT_EQ(state.value("ErrorCode").toInt(-1), 0);
    // The library's log lines went to stderr.
    EXPECT_FALSE(cli.readAllStandardError().isEmpty());
}

TEST_F(KivCliTest, ContinuousBatchesArePrintedAsPausedAndPagesListed)
{
    QTemporaryDir out;
    // The script serves two files with no task steps. The test expects one JSON document listing
    // two batches, the first marked Paused, and two stored files.
    SimScanScript s;
    s.taskId = "task-1";
    s.files = {SimServedFile::fromData("scan_1.jpg", "one"), SimServedFile::fromData("scan_2.jpg", "two")};
    device.setScanScript(s);
    const CliRun r = kivCli({"--port", port(), "--out", out.path(), "--pattern", "doc_number", "--batches", "2",
                          "scan-continuous"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(r.out).object();
    const QJsonArray batches = o.value("Batches").toArray();
    ASSERT_EQ(batches.size(), 2);
    EXPECT_TRUE(batches.at(0).toObject().value("Paused").toBool());
    EXPECT_EQ(o.value("Result").toObject().value("ErrorCode").toInt(-1), 0);
    EXPECT_EQ(o.value("Files").toArray().size(), 2);
}

TEST_F(KivCliTest, FailedScanCarriesTheReasonAsItsDescription)
{
    QTemporaryDir out;
    SimScanScript s;
    s.steps = {SimTaskStep::of("FINISHED", 1)};
    s.files = {SimServedFile::fromData("scan_1.jpg", "one")};
    device.setScanScript(s);
    // The get-file reply is made unparseable. The run must exit with 4 and error code 270, give a
    // description naming the parse failure, and leave the output folder empty.
    device.addFault(simtype::kGetFile, SimFault::BadJson);
    const CliRun r = kivCli({"--port", port(), "--out", out.path(), "scan"});
    EXPECT_EQ(r.exitCode, 4);
    const QJsonObject result = QJsonDocument::fromJson(r.out).object().value("Result").toObject();
    EXPECT_EQ(result.value("ErrorCode").toInt(), 270);
    EXPECT_TRUE(result.value("Description").toString().contains("does not parse"))
        << result.value("Description").toString().toStdString();
    EXPECT_TRUE(QDir(out.path()).isEmpty());
}

// A folder with room for two of three pages: the scan is a failure with the
// library's local-write code, and the two stored pages are listed.
TEST_F(KivCliTest, PagesThatCannotBeStoredFailTheScan)
{
    ScratchMount disk(20);
    if (!disk.isReady())
        GTEST_SKIP() << disk.whyNot().toStdString();
    constexpr int kPage = 200 * 1024;
    // The fill is 2 × 204800 + 102400 = 512000 bytes. That lies between the size of two pages
    // (409600) and three pages (614400), matching the room the comment above the test describes.
    ASSERT_TRUE(disk.fill(2 * kPage + kPage / 2));
    SimScanScript s;
    s.steps = {SimTaskStep::of("FINISHED", 3)};
    for (int i = 1; i <= 3; ++i)
        s.files.append(SimServedFile::fromData(QStringLiteral("scan_%1.jpg").arg(i), QByteArray(kPage, char('0' + i))));
    device.setScanScript(s);
    const CliRun r = kivCli({"--port", port(), "--out", disk.path(), "--pattern", "page_number", "scan"});
    EXPECT_EQ(r.exitCode, 4) << r.err.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(r.out).object();
    // The failure reports the local-write code, not a device code, while the exit code is the same
    // 4 as for any failed scan.
    EXPECT_EQ(o.value("Result").toObject().value("ErrorCode").toInt(), 4096) << r.out.toStdString();
    const QJsonArray files = o.value("Files").toArray();
    ASSERT_EQ(files.size(), 2) << r.out.toStdString();
    // Each listed page must have its full 204800 bytes, so a page that was cut short and still
    // listed fails here.
    for (const QJsonValue &file : files)
        EXPECT_EQ(QFileInfo(file.toString()).size(), kPage) << file.toString().toStdString();
}

} // namespace
