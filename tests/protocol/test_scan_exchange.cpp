// One scan through the controller against the simulated device: the request
// built from the record, what the user hears on success and on each kind of
// failure, and status polling resuming only after the scan's link is gone.
#include "scanTestSupport.h"

#include <QJsonObject>

using namespace kivsim;

namespace {

// Local aliases for the simulated device's frame types; receivedFrames, receivedCount and
// waitForFrames below filter the device's record of received frames by these values.
constexpr quint16 kScanStart = simtype::kScanStart;
constexpr quint16 kScanQuery = simtype::kScanQuery;
constexpr quint16 kScanCancel = simtype::kScanCancel;
constexpr quint16 kGetState = simtype::kGetState;

// The fixture adds nothing to networkScanFixture. The device, recorder, controller, scan and
// lastStart used below all come from that base, and the suite gets its own name.
class ScanExchange : public networkScanFixture
{
};

TEST_F(ScanExchange, ColourJpegHandsBackTheServedPagesAndResumesPolling)
{
    // Each page has its own page number and size (3000, 4000 and 5000 bytes), so files handed back
    // in the wrong order or cut short fail the byte comparison at their own index.
    const QVector<SimServedFile> served{SimServedFile::fromData("scan_0001.jpg", pageBytes(1, 3000)),
                                        SimServedFile::fromData("scan_0002.jpg", pageBytes(2, 4000)),
                                        SimServedFile::fromData("scan_0003.jpg", pageBytes(3, 5000))};
    device.setScanScript(servingScript(served));
    // The capture is made before the controller is built, so anything logged during construction,
    // the scan and the later polling can be searched, including the absence of the password.
    const logCapture log;
    makeController();
    KivScannerParam record = scanRecord();
    record.PdfPassword = QStringLiteral("s3cret-pdf");
    // The device's log is cleared after construction, so the start frame and the get-state frames
    // checked below are ones sent for this scan and after it.
    device.clearLog();

    const QVector<QString> files = scan(record);

    // This is an ASSERT, because the loop below indexes files 0 to 2. On failure the recorder's
    // whole event list is printed.
    ASSERT_EQ(files.size(), 3) << recorder->all().toStdString();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(fileBytes(files[i]), served[i].data) << files[i].toStdString();
    // On success the status line carries "run" with an empty text, the time report carries the
    // page count (3 here), and no message box is raised.
    EXPECT_TRUE(recorder->events.contains(QStringLiteral("error(run,)"))) << recorder->all().toStdString();
    EXPECT_TRUE(recorder->events.contains(QStringLiteral("time(3)")));
    EXPECT_EQ(recorder->count(QStringLiteral("message(")), 0);

    // The request carries the record's words; the password goes to the
    // device and nowhere into the log.
    const QJsonObject start = lastStart();
    EXPECT_EQ(start.value("FileFormat").toString(), "jpeg");
    EXPECT_EQ(start.value("ColorMode").toString(), "fullcolor");
    EXPECT_EQ(start.value("PdfPassword").toString(), "s3cret-pdf");
    EXPECT_FALSE(log.contains(QStringLiteral("s3cret-pdf")));

    // Polling comes back on a connection of its own, after the scan's link
    // was released.
    const int scanConnection = device.receivedFrames(kScanStart).last().connectionId;
    ASSERT_TRUE(device.waitForFrames(kGetState, 1, 10000));
    EXPECT_NE(device.receivedFrames(kGetState).first().connectionId, scanConnection);
    EXPECT_EQ(recorder->count(QStringLiteral("pollingStart()")), 1);
    // The time report for the three pages must come before polling is asked to start again, and
    // polling is asked exactly once.
    EXPECT_LT(recorder->events.indexOf(QStringLiteral("time(3)")),
              recorder->events.indexOf(QStringLiteral("pollingStart()")));
    // The status-query thread's log line may appear after the scan call has returned, so the log
    // is polled for up to 5000 ms.
    EXPECT_TRUE(waitUntil([&] { return log.contains(QStringLiteral("start thread scan status query")); }, 5000));
    // The scan's client was released before polling was asked to resume.
    EXPECT_TRUE(log.contains(QStringLiteral("scan client del")));
    // After a successful network scan the controller is not left marked as stopped.
    EXPECT_FALSE(protocolClientTestAccess::stopped(controller.get()));
}

// One row per device error: the error the device sends, the scan record that provokes it, and what
// the user must see.
struct failureCase
{
    const char *what;
    int code;
    const char *description;
    const char *details;
    // These are copied into the record's OriginalSource and SpecialMode; together they choose
    // which hint the message carries.
    const char *source;
    const char *specialMode;
    const char *message; // empty: no message box
    const char *status;  // the status-line pair
    // True when exactly one time( report is expected, false when none is.
    bool timed;
    // Where the device reports the code: its answer to the scan start (whose
    // details the library fills when empty) or to the first get-file.
    bool atGetFile;
};

TEST_F(ScanExchange, FailuresAreToldInTheUsersLanguage)
{
    // Rows share one scheme. For example, code 6 on a start from the feeder with details "d"
    // yields "errcode:6 info:file does not exist", then the feeder hint, then " d". The same code
    // at get-file from the glass, with empty details, ends with the glass hint and a trailing
    // space. Source "auto" gets the generic printer hint. Code 268 is the only row with no message
    // box, the only one whose status is "disconnect", and the only one with no time report.
    const failureCase cases[] = {
        {"file missing from the feeder", 6, "x", "d", "feeder", "none",
         "errcode:6 info:file does not exist Document feeder scanning: Please check if the document feeder is feeding "
         "paper d",
         "run", true, false},
        {"file missing from the glass", 6, "x", "", "platen", "none",
         "errcode:6 info:file does not exist Glass table scanning: Please check if the glass table has scanning "
         "action ",
         "run", true, true},
        {"file missing from another source", 6, "x", "", "auto", "none",
         "errcode:6 info:file does not exist Please check if the printer has scanning action ", "run", true, true},
        {"operation failed", 262, "x", "y", "platen", "none",
         "errcode:262 info:operation failed y Please check the equipment first", "run", true, false},
        {"cancelled without details", 9, "x", "", "platen", "none", "errcode:9 info:Cancelled  Task canceled", "run",
         true, true},
        {"cancelled with blank pages skipped", 9, "x", "z", "platen", "blank_page_skip",
         "errcode:9 info:Cancelled Please confirm if all original pages are blank z", "run", true, false},
        {"scan not started", 268, "x", "no start", "platen", "none", "", "disconnect", false, false},
    };
    // One controller serves every row. The recorder is cleared per row, so counts and the last
    // status line belong to that row alone.
    makeController();
    for (const failureCase &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh one-page script per row, because each row places its error differently.
        SimScanScript script = servingScript({SimServedFile::fromData("scan_0001.jpg", pageBytes(1, 100))});
        const SimReplyError error{c.code, QString::fromUtf8(c.description), QString::fromUtf8(c.details)};
        // Index 1 of getFileErrors is the first get-file, per the field's comment. Otherwise the
        // error is the device's answer to the scan start.
        if (c.atGetFile)
            script.getFileErrors[1] = error;
        else
            script.startError = error;
        device.setScanScript(script);
        recorder->clear();
        KivScannerParam record = scanRecord();
        record.OriginalSource = QString::fromUtf8(c.source);
        record.SpecialMode = QString::fromUtf8(c.specialMode);

        // Every failure, wherever it is reported, hands back no files.
        EXPECT_TRUE(scan(record).isEmpty());

        const QString message = QString::fromUtf8(c.message);
        if (message.isEmpty()) {
            EXPECT_EQ(recorder->count(QStringLiteral("message(")), 0) << recorder->all().toStdString();
        } else {
            // A message box is recorded as message(<text>,<code>), carrying the device's own code.
            EXPECT_TRUE(recorder->events.contains(QStringLiteral("message(%1,%2)").arg(message).arg(c.code)))
                << recorder->all().toStdString();
        }
        // The filter keeps only status events that carry an error code. The last of them must
        // begin with the row's status word and code, for example "error(run,errcode:6 ".
        const auto statusLines = recorder->events.filter(QStringLiteral(",errcode:"));
        ASSERT_FALSE(statusLines.isEmpty()) << recorder->all().toStdString();
        EXPECT_TRUE(statusLines.last().startsWith(QStringLiteral("error(%1,errcode:%2 ").arg(c.status).arg(c.code)))
            << statusLines.last().toStdString();
        EXPECT_EQ(recorder->count(QStringLiteral("time(")), c.timed ? 1 : 0);
    }
}

// The device closes the link without answering the first scan query, after it has accepted the
// start. The user is told to rescan with code -1, and no time report is made.
TEST_F(ScanExchange, LinkLostAfterTheStartIsAScanTimeout)
{
    device.setScanScript(servingScript({SimServedFile::fromData("scan_0001.jpg", pageBytes(1, 100))}));
    device.addFault(kScanQuery, SimFault::CloseWithoutReply, 1);
    makeController();
    KivScannerParam record = scanRecord();

    EXPECT_TRUE(scan(record).isEmpty());
    EXPECT_TRUE(recorder->events.contains(QStringLiteral("message(Scan timeout, please rescan,-1)")))
        << recorder->all().toStdString();
    EXPECT_EQ(recorder->count(QStringLiteral("time(")), 0);
}

// Code 1283 on the first get-file must produce exactly one cancel frame naming the task, and
// exactly one message carrying errcode:1283.
TEST_F(ScanExchange, FileTheDeviceCouldNotMakeCancelsItsTaskOnce)
{
    SimScanScript script = servingScript({SimServedFile::fromData("scan_0001.jpg", pageBytes(1, 100))});
    script.getFileErrors[1] = {1283, QStringLiteral("make fail"), QString()};
    device.setScanScript(script);
    makeController();
    KivScannerParam record = scanRecord();

    EXPECT_TRUE(scan(record).isEmpty());
    const auto cancels = device.receivedFrames(kScanCancel);
    ASSERT_EQ(cancels.size(), 1);
    EXPECT_EQ(cancels[0].jsonString(QStringLiteral("TaskId")), QStringLiteral("task-1"));
    EXPECT_TRUE(recorder->events.filter(QStringLiteral("message(errcode:1283 ")).size() == 1)
        << recorder->all().toStdString();
}

// With OriginalSize "JAM", code 268 at the start raises the paper-jam text with code -1 as its
// box. The failure table's plain 268 row raises no box. The status line still carries errcode:268
// exactly once.
TEST_F(ScanExchange, PaperJamReplacesTheMessageBoxText)
{
    SimScanScript script = servingScript({});
    script.startError = {268, QStringLiteral("x"), QStringLiteral("jam")};
    device.setScanScript(script);
    makeController();
    KivScannerParam record = scanRecord();
    record.OriginalSize = QStringLiteral("JAM");

    EXPECT_TRUE(scan(record).isEmpty());
    EXPECT_TRUE(recorder->events.contains(
        QStringLiteral("message(Paper Jam in the feeder- Please Remove Paper,-1)")))
        << recorder->all().toStdString();
    EXPECT_EQ(recorder->events.filter(QStringLiteral("error(run,errcode:268 ")).size(), 1);
}

// The scan is called from a pool thread with an empty device-info argument, which only yields the
// not-connected message. The log was cleared beforehand, so the final receivedCount covers both
// halves of this test.
TEST_F(ScanExchange, NoDeviceOrAPendingCancelSendsNothing)
{
    makeController();
    KivScannerParam record = scanRecord();
    protocolClient *c = controller.get();
    device.clearLog();

    const QString out = outDir;
    EXPECT_TRUE(runOnPool([c, &record, out] { return c->startScanTh(&record, true, out, QString()); }).isEmpty());
    EXPECT_TRUE(recorder->events.contains(QStringLiteral("message(Scanner not connected ,-1)")))
        << recorder->all().toStdString();

    // After polling is stopped and a cancel is marked as already asked, the exchange returns false
    // with "Task canceled". No start frame reaches the device in either half.
    controller->exitWithStopThQuery();
    protocolClientTestAccess::setCancelAsked(c, true);
    EXPECT_FALSE(runOnPool([c] { return protocolClientTestAccess::runExchange(c); }));
    EXPECT_TRUE(recorder->events.contains(QStringLiteral("message(Task canceled,-1)")));
    EXPECT_EQ(device.receivedCount(kScanStart), 0);
}

// Each row gives the record and global settings as input, followed by the request the device must
// receive and the record's FileFormat after the call.
struct requestCase
{
    const char *what;
    const char *recordFormat;
    int recordResolution;
    bool nextScanDialog;
    const char *hb7List;
    bool idScan;
    const char *deviceInfo;
    // expected request
    const char *format;
    int resolution;
    bool sentNextScanDialog;
    const char *source;
    // This is the record's FileFormat after the scan, which shows whether a format swap in the
    // request was undone or kept.
    const char *recordFormatAfter;
};

TEST_F(ScanExchange, RequestFollowsTheFamilyFormatAndIdCardRules)
{
    // Worked rows: bmp or png is requested as jpeg while the record keeps its own word, and 1200
    // dpi is requested as 600. A pdf becomes jpeg under the first hb7 list but stays pdf under the
    // second. The R7700 device info sends NextScanDialog false even though the record asks true.
    // An ID-card scan turns pdf at 1200 from the feeder into jpeg at 600 from the platen, and it
    // leaves the record reading jpeg.
    const requestCase cases[] = {
        {"bmp asks for jpeg", "bmp", 300, false, "", false, kDeviceInfo, "jpeg", 300, false, "platen", "bmp"},
        {"png asks for jpeg", "png", 300, false, "", false, kDeviceInfo, "jpeg", 300, false, "platen", "png"},
        {"1200 dpi asks for 600", "tiff", 1200, false, "", false, kDeviceInfo, "tiff", 600, false, "platen",
         "tiff"},
        {"Hb7 pdf asks for jpeg", "pdf", 300, false, "%Quelmar.M1%", false, kDeviceInfo, "jpeg", 300, false,
         "platen", "pdf"},
        {"other pdf stays pdf", "pdf", 300, false, "%Quelmar.HB%", false, kDeviceInfo, "pdf", 300, false, "platen",
         "pdf"},
        {"R7700 never continues", "jpeg", 300, true, "", false, "net;Quelmar.R7700;127.0.0.1", "jpeg", 300, false,
         "platen", "jpeg"},
        {"ID card", "pdf", 1200, true, "", true, kDeviceInfo, "jpeg", 600, false, "platen", "jpeg"},
    };
    for (const requestCase &c : cases) {
        SCOPED_TRACE(c.what);
        // These global settings are set before the row's controller is built and are reset after
        // the loop, so later tests do not inherit them.
        wekCommon::setHb7(QString::fromUtf8(c.hb7List));
        wekCommon::setIsIDScan(c.idScan ? QStringLiteral("yes") : QStringLiteral("no"));
        wekCommon::setDeviceInfo(QString::fromUtf8(c.deviceInfo));
        // A start refused by the device: only the request is looked at.
        SimScanScript script = servingScript({});
        // Code 14 refuses the start, so no page is fetched; only the request seen by lastStart
        // matters.
        script.startError = {14, QStringLiteral("parameter"), QString()};
        device.setScanScript(script);
        makeController(QStringLiteral("english"), QString::fromUtf8(c.deviceInfo));
        KivScannerParam record = scanRecord(QString::fromUtf8(c.recordFormat));
        record.Resolution = c.recordResolution;
        record.NextScanDialog = c.nextScanDialog;
        // ID-card scans always come from the glass.
        record.OriginalSource = c.idScan ? QStringLiteral("feeder") : QStringLiteral("platen");
        scan(record);

        const QJsonObject start = lastStart();
        EXPECT_EQ(start.value("FileFormat").toString(), QString::fromUtf8(c.format));
        EXPECT_EQ(start.value("Resolution").toInt(), c.resolution);
        EXPECT_EQ(start.value("NextScanDialog").toBool(), c.sentNextScanDialog);
        EXPECT_EQ(start.value("OriginalSource").toString(), QString::fromUtf8(c.source));
        // The record's own compression ratio never reaches the device.
        EXPECT_EQ(start.value("CompressionRatio").toString(), QStringLiteral("low"));
        EXPECT_EQ(record.FileFormat, QString::fromUtf8(c.recordFormatAfter));
        // TearDown is called by hand to drop this row's controller. The loopback override is set
        // again so the next row's controller reaches the same device.
        TearDown();
        kivDevicePort::setLoopbackOverride(device.port());
    }
    wekCommon::setHb7(QString());
    wekCommon::setIsIDScan(QStringLiteral("no"));
}

struct compositionCase
{
    const char *language;
    int code;
    const char *description;
    const char *details;
    const char *message;
};

// How the reply's own texts and the converted description are put together
// in each language.
TEST(ScanFailureMessage, ComposesTheRepliesTextsPerLanguage)
{
    // The rows show how the reply's texts are combined. In english, code 14 gives "parameter
    // error", drops the description "bad" and appends the details "dd". In chinese the description
    // is kept unless it equals the converted text (row four). "English" with a capital letter
    // gives the chinese form. In russian the details are dropped. An unknown code shows "error
    // code:<n>" plus the description. Code 9 appends the cancel text.
    const compositionCase cases[] = {
        {"russian", 14, "bad", "dd", "Ошибка:14 Информация:Ошибка параметра "},
        {"english", 14, "bad", "dd", "errcode:14 info:parameter error dd"},
        {"chinese", 14, "bad", "dd", "错误码:14 信息:参数错误 bad dd"},
        {"chinese", 14, "参数错误", "dd", "错误码:14 信息:参数错误 dd"},
        {"English", 14, "bad", "", "错误码:14 信息:参数错误 bad "},
        {"english", -30000001, "busy", "", "errcode:-30000001 info:error code:-30000001 busy "},
        {"english", 9, "x", "", "errcode:9 info:Cancelled  Task canceled"},
        {"russian", 9, "x", "dd", "Ошибка:9 Информация:Отменить  Миссия отменена"},
    };
    for (const compositionCase &c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.code));
        wekCommon::setLanguageShow(QString::fromUtf8(c.language));
        // No device is needed here. The controller gets an empty device info and no parent, and
        // the reply is built from an empty object with its three fields set directly.
        protocolClient controller(QString(), nullptr);
        KivMfpGetFileResult reply(QStringLiteral("{}"));
        reply.ErrorCode = c.code;
        reply.Description = QString::fromUtf8(c.description);
        reply.ErrorDetails = QString::fromUtf8(c.details);
        EXPECT_EQ(protocolClientTestAccess::failureMessage(&controller, reply).toStdString(), c.message);
    }
}

} // namespace
