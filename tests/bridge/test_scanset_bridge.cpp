// What the settings panel reports to the main window: its records, the crop
// region, the file-name rule, self-test mode and warning texts; and the
// encrypted-PDF password check of the scan start.
#include "bridgeTestAccess.h"
#include "mainwindowFixture.h"
#include "mainwindowTestAccess.h"
#include "protocolTestSupport.h"

#include "common/wekcommon.h"
#include "protocol/devicePort.h"
#include "setting/setting.h"
#include "simdevice.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace {

using Access = MainWindowBridgeTestAccess;

// Fixture for the settings panel's signals: SetUp builds a MainWindow with WindowMaker from a
// WindowSetup whose deviceInfo comes from the virtual deviceInfo(). panel is the setting singleton
// whose signals the tests emit. boxes collects every message box as "kind|text" in seen.
class PanelBridge : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WindowSetup setup;
        setup.deviceInfo = deviceInfo();
        bool ok = false;
        // An ASSERT in SetUp stops the test before its body runs, so no test body works on a
        // window that could not be made.
        window = maker.make(setup, &ok);
        ASSERT_TRUE(ok);
        panel = setting::getInstanceEx();
    }
    void TearDown() override
    {
        window->close();
        // Puts the loopback port override back to 0, undoing what PanelBridgeWithDevice::SetUp
        // sets, so the next test does not reach a simulated device that is already gone.
        kivDevicePort::setLoopbackOverride(0);
    }
    // Empty by default, so no device is configured; PanelBridgeWithDevice overrides it with a
    // network entry.
    virtual QString deviceInfo() const { return QString(); }

    // References into the window's own records: the protocol-word record, so writes here change
    // the window's state directly.
    KivScannerParam &record() { return *Access::scanParam(*window); }
    // The display-word record, for example "彩色" where the record holds "fullcolor", as the
    // template tests check.
    KivScannerParam &display() { return *Access::scanParamCh(*window); }

    WindowMaker maker;
    BoxAnswerer boxes;
    std::unique_ptr<MainWindow> window;
    setting *panel = nullptr;
};

} // namespace

TEST_F(PanelBridge, ReportedRecordsAndThePdfPassword)
{
    QSignalSpy fileNames(window.get(), &MainWindow::sigUpdatePushScanFileName);

    // A password that breaks the rule: the report is not taken, and the
    // scan start refuses what the panel already wrote into the record.
    record().FileFormat = QStringLiteral("encrypt_pdf");
    // The blank and the '!' break the letters-and-digits rule.
    record().PdfPassword = QStringLiteral("no blanks!");
    display().PdfPassword = record().PdfPassword;
    emit panel->sendScanSetting(&record(), &display());
    // A rejected report does not set scanSetReceived, and the password stays in the record instead
    // of being cleared.
    EXPECT_FALSE(Access::scanSetReceived(*window));
    EXPECT_EQ(record().PdfPassword, QStringLiteral("no blanks!"));
    EXPECT_TRUE(Access::refuseBadPdfPassword(*window));
    // Exactly one warning box, carrying the window's own rule text.
    EXPECT_EQ(boxes.seen, QStringList{QStringLiteral("warn|") + MainWindowTestAccess::texts(*window).strPdfPwdRule});

    struct Case
    {
        const char *format;
        const char *password;
        const char *kept; // the password both records hold afterwards
    };
    // Only encrypt_pdf keeps a password, including an empty one. Any other format clears it in
    // both records, even an invalid one such as "x y", because the rule is checked only for
    // encrypted PDF.
    const Case cases[] = {
        {"encrypt_pdf", "Abc123", "Abc123"},
        {"encrypt_pdf", "", ""},
        {"pdf", "Abc123", ""},
        {"jpeg", "x y", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format + std::string("/") + c.password);
        record().FileFormat = QString::fromLatin1(c.format);
        record().PdfPassword = QString::fromLatin1(c.password);
        display().PdfPassword = record().PdfPassword;
        emit panel->sendScanSetting(&record(), &display());
        EXPECT_TRUE(Access::scanSetReceived(*window));
        EXPECT_EQ(record().PdfPassword, QString::fromLatin1(c.kept));
        EXPECT_EQ(display().PdfPassword, QString::fromLatin1(c.kept));
        EXPECT_FALSE(Access::refuseBadPdfPassword(*window));
    }
    // The only box is the warning from the first report, and no file name was pushed because no
    // push receiver is set.
    EXPECT_EQ(boxes.seen.size(), 1);
    EXPECT_EQ(fileNames.size(), 0);

    // The password rule at the scan start: letters and digits, 0 to 32.
    const struct
    {
        QString format;
        QString password;
        bool refused;
    } rules[] = {
        {QStringLiteral("encrypt_pdf"), QString(32, QLatin1Char('a')), false},
        {QStringLiteral("encrypt_pdf"), QString(33, QLatin1Char('a')), true},
        {QStringLiteral("encrypt_pdf"), QStringLiteral("密码"), true},
        {QStringLiteral("Encrypt_pdf"), QStringLiteral("a b"), false},
    };
    for (const auto &rule : rules) {
        SCOPED_TRACE(rule.password.toStdString());
        record().FileFormat = rule.format;
        record().PdfPassword = rule.password;
        EXPECT_EQ(Access::refuseBadPdfPassword(*window), rule.refused);
    }

    // A push transfer under way hears of the new file name.
    record().FileFormat = QStringLiteral("pdf");
    record().FileName = QStringLiteral("Invoice");
    // A non-null push receiver marks a push transfer as under way. It is cleared right after the
    // single report so no later code sees it.
    Access::setPushReceiver(*window, reinterpret_cast<pushScanRecvFile *>(window.get()));
    emit panel->sendScanSetting(&record(), &display());
    Access::setPushReceiver(*window, nullptr);
    EXPECT_EQ(fileNames.size(), 1);
    // The first argument of the first emission is the record's FileName.
    EXPECT_EQ(fileNames.value(0).value(0).toString(), QStringLiteral("Invoice"));
}

// A report that carries record pointers other than the window's own is ignored. The window keeps
// its record pointer and its ColorMode, the foreign record's password is not cleared, and
// scanSetReceived stays false.
TEST_F(PanelBridge, RecordsOfAnotherWindowAreNotTaken)
{
    KivScannerParam other = record();
    other.ColorMode = QStringLiteral("grayscale");
    other.PdfPassword = QStringLiteral("Abc1");
    KivScannerParam otherCh = display();
    emit panel->sendScanSetting(&other, &otherCh);
    EXPECT_EQ(Access::scanParam(*window), &record());
    EXPECT_NE(record().ColorMode, QStringLiteral("grayscale"));
    EXPECT_EQ(other.PdfPassword, QStringLiteral("Abc1"));
    EXPECT_FALSE(Access::scanSetReceived(*window));
}

TEST_F(PanelBridge, CropRegionFileNameRuleAndMessages)
{
    struct Case
    {
        const char *name;
        QRect rect;
        QSize size;
        bool pending;
        QSize keptSize;
    };
    // Preview size handed in with a real region, and expected to survive the zero-width case.
    const QSize preview(300, 400);
    // The rectangle is stored on every report. The pending flag and the preview size change only
    // when the rectangle has area: the zero-width case keeps 300x400 and ignores 1x1, while the
    // 1x1 region takes 50x60.
    const Case cases[] = {
        {"region", QRect(10, 20, 100, 50), preview, true, preview},
        {"zero width keeps the pending crop", QRect(5, 5, 0, 30), QSize(1, 1), true, preview},
        {"single pixel", QRect(0, 0, 1, 1), QSize(50, 60), true, QSize(50, 60)},
    };
    EXPECT_FALSE(Access::cutRectSet(*window));
    // A null QRect with a size does not set the pending flag.
    emit panel->sendCutRoi(QRect(), QSize(9, 9));
    EXPECT_FALSE(Access::cutRectSet(*window));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        emit panel->sendCutRoi(c.rect, c.size);
        EXPECT_EQ(Access::rectCut(*window), c.rect);
        EXPECT_EQ(Access::cutRectSet(*window), c.pending);
        EXPECT_EQ(Access::sizeCutPreview(*window), c.keptSize);
    }
    // Consumed by a scan result, a zero-width region does not switch it on.
    Access::cutRectSet(*window) = false;
    emit panel->sendCutRoi(QRect(5, 5, 0, 30), preview);
    EXPECT_FALSE(Access::cutRectSet(*window));

    const PicNameInfos startUp = Access::picNameInfos(*window);
    // Before any report, all three name parts are switched on.
    EXPECT_TRUE(startUp.bDate && startUp.bTime && startUp.bPicNum);
    // The prefix and each of the three flags are taken exactly as sent.
    emit panel->sendPicName(QStringLiteral("Contract"), PicNameInfos{false, true, false});
    EXPECT_EQ(Access::picNamePrefix(*window), QStringLiteral("Contract"));
    const PicNameInfos rule = Access::picNameInfos(*window);
    EXPECT_FALSE(rule.bDate);
    EXPECT_TRUE(rule.bTime);
    EXPECT_FALSE(rule.bPicNum);

    // The panel's error text reaches the user unchanged, as a warning box.
    emit panel->sigSendSetErrMsg(QStringLiteral("not find config file /tmp/x.ini"));
    EXPECT_EQ(boxes.seen, QStringList{QStringLiteral("warn|not find config file /tmp/x.ini")});
}

namespace {
// A network device that answers the status polling.
class PanelBridgeWithDevice : public PanelBridge
{
protected:
    void SetUp() override
    {
        // The simulated device is started and the override is set before PanelBridge::SetUp, so
        // the window built there polls this device.
        ASSERT_TRUE(device.start());
        kivDevicePort::setLoopbackOverride(device.port());
        PanelBridge::SetUp();
    }
    // A network entry whose address is the loopback, where the override above redirects the port.
    QString deviceInfo() const override { return QStringLiteral("net;Quelmar.M1.AB;127.0.0.1"); }

    kivsim::SimDevice device;
};
} // namespace

TEST_F(PanelBridgeWithDevice, SelfTestModeStopsAndResumesThePolling)
{
    // Command code counted as the status poll.
    constexpr quint16 kStateQuery = 0x0006;
    // Polling must be known to be running before test mode can show that it stops; the wait is up
    // to 10 s.
    ASSERT_TRUE(waitUntil([&] { return device.receivedCount(kStateQuery) >= 1; }, 10000));

    emit panel->sendTestMode(true);
    EXPECT_EQ(Access::testMode(*window), QStringLiteral("YES"));
    EXPECT_TRUE(wekCommon::getDeviceIsTestMode());
    // Turning test mode on sets three things: the window's "YES", the process-wide flag and a
    // stopped protocol client.
    EXPECT_TRUE(protocolClientTestAccess::stopped(MainWindowTestAccess::protocol(*window)));
    // One poll may have been under way; none follows it.
    pumpFor(500);
    const int polls = device.receivedCount(kStateQuery);
    pumpFor(4000);
    EXPECT_EQ(device.receivedCount(kStateQuery), polls);

    emit panel->sendTestMode(false);
    EXPECT_EQ(Access::testMode(*window), QStringLiteral("NO"));
    EXPECT_FALSE(wekCommon::getDeviceIsTestMode());
    // Turning test mode off resumes polling: at least one more poll arrives within 10 s.
    EXPECT_TRUE(waitUntil([&] { return device.receivedCount(kStateQuery) >= polls + 1; }, 10000));
}
