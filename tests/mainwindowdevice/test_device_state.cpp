// The device-state display of the main window: the state reply's lines, the
// disconnected state, the first-contact version line, the scan time and the
// window's small commands.
#include "mainwindowFixture.h"
#include "mainwindowTestAccess.h"

#include "aboutKivScanner.h"
#include "common/wekcommon.h"
#include "formPortChoose.h"
#include "formScanContiue.h"
#include "kivmfpprotocol.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>

namespace {

// A state reply that counts its deletions.
class countedReply : public KivMfpGetDeviceStateResult
{
public:
    // Serialises the JSON object to text and hands it to the state-reply base as if it came from
    // the device; the counter it points at must outlive the reply.
    countedReply(const QJsonObject &json, int *deleted)
        : KivMfpGetDeviceStateResult(QString::fromUtf8(QJsonDocument(json).toJson())), deletions(deleted)
    {
    }
    // Each destruction adds one to the fixture's counter, so a test can check that
    // getScanStatusAll deleted every reply it was given exactly once.
    ~countedReply() override { ++*deletions; }

private:
    // Points into the fixture's deleted field; the reply does not own it.
    int *deletions;
};

// Restores the process-wide values these tests change.
class DeviceStateTest : public ::testing::Test
{
protected:
    // The statics are saved because tests assign iDeviceType and getDeviceType writes both, and
    // they would otherwise carry over into later tests.
    void SetUp() override
    {
        savedType = MainWindow::iDeviceType;
        savedTray = MainWindow::iTraySelect;
        // A plain net device, so the family checks of the state reply start from a model that is
        // neither of the HB7 nor of the WZ pattern.
        wekCommon::setDeviceInfo(QStringLiteral("net;Quelmar.M1;127.0.0.1"));
    }
    // Puts back the statics, the manual flag, the device info and the two family patterns, in any
    // order, since none of these writes reads another.
    void TearDown() override
    {
        MainWindow::iDeviceType = savedType;
        MainWindow::iTraySelect = savedTray;
        wekCommon::setDeviceIsManual(false);
        wekCommon::setDeviceInfo(QStringLiteral(";;"));
        wekCommon::setHb7(savedHb7);
        wekCommon::setWz(savedWz);
    }
    // The failure of make is only recorded with EXPECT, so the window is still returned and the
    // test goes on to its own checks.
    std::unique_ptr<MainWindow> makeWindow(const QString &language = QStringLiteral("english"))
    {
        WindowSetup setup;
        setup.language = language;
        bool ok = false;
        auto window = maker.make(setup, &ok);
        EXPECT_TRUE(ok);
        // Replies arrive at a shown, polished window.
        window->show();
        QCoreApplication::processEvents();
        return window;
    }
    // Tries a QLineEdit first and falls back to a QTextEdit; the name must belong to one of these
    // two kinds.
    QString text(const MainWindow &w, const char *name) const
    {
        const QString object = QString::fromLatin1(name);
        if (auto *line = w.findChild<QLineEdit *>(object))
            return line->text();
        return w.findChild<QTextEdit *>(object)->toPlainText();
    }
    // The colour the field's text is drawn in: set in the palette, and
    // seen on screen (some clearly red pixels, or none).
    QColor textColour(const MainWindow &w, const char *name) const
    {
        // The palette gives the colour the code set, and the grab gives what was actually drawn,
        // which a style sheet could still override.
        auto *field = w.findChild<QWidget *>(QString::fromLatin1(name));
        const QColor set = field->palette().color(QPalette::Text);
        const QImage shot = field->grab().toImage();
        int red = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QColor px = shot.pixelColor(x, y);
                // A pixel counts as clearly red with red above 150 and green and blue both below
                // 90, so anti-aliased or dark text does not count.
                red += px.red() > 150 && px.green() < 90 && px.blue() < 90;
            }
        // More than 5 such pixels must appear exactly when the palette's text colour is pure red,
        // so palette and screen have to agree.
        EXPECT_EQ(red > 5, set == QColor(Qt::red)) << name << " drawn with " << red << " red pixels";
        return set;
    }

    WindowMaker maker;
    // Counts the countedReply deletions over the whole test, not per reply.
    int deleted = 0;
    int savedType = 0;
    int savedTray = 0;
    // Initialised when the fixture is constructed, before SetUp and before any test changes it, so
    // TearDown restores the value the test found.
    QString savedHb7 = wekCommon::getHb7();
    QString savedWz = wekCommon::getWz();
};

// Base reply: tray 2 is selected and has 0 pages, so the tray line reads paperless; FeederSource
// is unknown, so the page line shows the platen.
QJsonObject stateReply()
{
    return QJsonObject{{"DeviceState", "Run"},       {"DeviceError", 0x300},        {"TraySelect", 2},
                       {"Tray1CurPages", 5},         {"Tray2CurPages", 0},          {"Tray2PaperSize", "iso-a4-white"},
                       {"BwTonerVolumn", 35},        {"CTonerVolumn", 20},          {"MTonerVolumn", 30},
                       {"YTonerVolumn", 40},         {"PlatenSource", "A4"},        {"FeederSource", "unknown"},
                       {"ServiceErr", ""},           {"DeviceErrorEx", "0x300"}};
}

// With iDeviceType 2 the toner line lists black only, and the leading newline of the tray line is
// part of the expected text.
TEST_F(DeviceStateTest, EnglishReplyFillsEveryLineAndIsDeleted)
{
    auto window = makeWindow();
    MainWindow::iDeviceType = 2;
    MainWindowTestAccess::getScanStatusAll(*window, new countedReply(stateReply(), &deleted));
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(text(*window, "lineWorkStatus"), QStringLiteral("DeviceState:run"));
    EXPECT_EQ(textColour(*window, "lineWorkStatus"), QColor(Qt::black));
    EXPECT_EQ(text(*window, "lineErrorStatus"), QStringLiteral("ErrState: Ink powder empty Toner low"));
    EXPECT_EQ(textColour(*window, "lineErrorStatus"), QColor(Qt::red));
    EXPECT_EQ(text(*window, "lineCartridgesStatus"), QStringLiteral("TonerVolumn: black:35%"));
    EXPECT_EQ(text(*window, "teTrayStatus"), QStringLiteral("\nPaperSize2:paperless type:A4"));
    EXPECT_EQ(text(*window, "tePageSizePlaten"), QStringLiteral("Page: platen:A4"));
}

// A first real reply fills the lines, so the test can show which ones a null reply leaves alone.
TEST_F(DeviceStateTest, NullReplyShowsTheDisconnectedStateOnly)
{
    auto window = makeWindow();
    MainWindow::iDeviceType = 2;
    MainWindowTestAccess::getScanStatusAll(*window, new countedReply(stateReply(), &deleted));
    auto *progress = window->findChild<QProgressBar *>(QStringLiteral("progressBarScan"));
    progress->setValue(progress->maximum());

    // Records each message box as kind|text instead of blocking the test on it.
    BoxAnswerer boxes;
    MainWindowTestAccess::getScanStatusAll(*window, nullptr);
    EXPECT_EQ(text(*window, "lineWorkStatus"), QStringLiteral("DeviceState:disconnect"));
    EXPECT_EQ(textColour(*window, "lineWorkStatus"), QColor(Qt::red));
    // The progress bar was set to its maximum just before, so this shows that the null reply
    // resets it.
    EXPECT_EQ(progress->value(), progress->minimum());
    EXPECT_EQ(boxes.seen, QStringList(QStringLiteral("warn|DeviceState:disconnet-->please reconnect the device")));
    // The other lines keep what the last reply wrote.
    EXPECT_EQ(text(*window, "lineErrorStatus"), QStringLiteral("ErrState: Ink powder empty Toner low"));
    EXPECT_EQ(text(*window, "lineCartridgesStatus"), QStringLiteral("TonerVolumn: black:35%"));
    EXPECT_EQ(text(*window, "teTrayStatus"), QStringLiteral("\nPaperSize2:paperless type:A4"));
}

// Several words map to one shown word ("RUN" to run, "down" and "空闲" to idle), while "Busy" is
// shown as given and not lowered.
TEST_F(DeviceStateTest, WorkStateWords)
{
    auto window = makeWindow();
    const struct
    {
        const char *word;
        const char *shown;
    } cases[] = {
        {"run", "run"}, {"RUN", "run"}, {"down", "idle"}, {"空闲", "idle"}, {"Warn", "warn"},
        {"警告", "warn"}, {"sleep", "sleep"}, {"busy", "busy"}, {"Busy", "Busy"},
    };
    for (const auto &c : cases) {
        QJsonObject json = stateReply();
        json.insert(QStringLiteral("DeviceState"), QString::fromUtf8(c.word));
        MainWindowTestAccess::getScanStatusAll(*window, new countedReply(json, &deleted));
        EXPECT_EQ(text(*window, "lineWorkStatus"), QStringLiteral("DeviceState:") + QString::fromUtf8(c.shown))
            << c.word;
    }
    // One deletion for each case, so none of the replies is kept or deleted twice.
    EXPECT_EQ(deleted, int(sizeof(cases) / sizeof(cases[0])));

    // A running scan keeps the scanning label whatever the device says.
    window->findChild<QPushButton *>(QStringLiteral("btnScan"))->setText(QStringLiteral("scanning..please wait"));
    // While the scan button carries the scanning label, the work line shows that label instead of
    // the device's state.
    MainWindowTestAccess::getScanStatusAll(*window, new countedReply(stateReply(), &deleted));
    EXPECT_EQ(text(*window, "lineWorkStatus"), QStringLiteral("DeviceState:scanning..please wait"));
}

// A reply with an empty state changes only the page line: work and error lines keep the first
// reply's texts even though DeviceError is now 0.
TEST_F(DeviceStateTest, ReplyWithoutStateChangesOnlyThePageLine)
{
    auto window = makeWindow();
    MainWindow::iDeviceType = 2;
    MainWindowTestAccess::getScanStatusAll(*window, new countedReply(stateReply(), &deleted));
    QJsonObject json = stateReply();
    json.insert(QStringLiteral("DeviceState"), QString());
    json.insert(QStringLiteral("PlatenSource"), QStringLiteral("unknown"));
    json.insert(QStringLiteral("FeederSource"), QStringLiteral("Letter"));
    json.insert(QStringLiteral("DeviceError"), 0);
    MainWindowTestAccess::getScanStatusAll(*window, new countedReply(json, &deleted));
    EXPECT_EQ(deleted, 2);
    // Platen is unknown in this reply, so the page line falls back to the feeder's size.
    EXPECT_EQ(text(*window, "tePageSizePlaten"), QStringLiteral("Page: feeder :Letter"));
    EXPECT_EQ(text(*window, "lineWorkStatus"), QStringLiteral("DeviceState:run"));
    EXPECT_EQ(text(*window, "lineErrorStatus"), QStringLiteral("ErrState: Ink powder empty Toner low"));
}

TEST_F(DeviceStateTest, TonerTrayAndErrorColourLines)
{
    auto window = makeWindow();
    QJsonObject json = stateReply();
    json.insert(QStringLiteral("DeviceError"), 0);
    json.insert(QStringLiteral("TraySelect"), 0);

    // Kind 0 gives an unknown toner line, and TraySelect 0 gives one "none" tray line; error 0
    // gives an empty text, drawn black.
    MainWindow::iDeviceType = 0;
    MainWindowTestAccess::getScanStatusAll(*window, new countedReply(json, &deleted));
    EXPECT_EQ(text(*window, "lineCartridgesStatus"), QStringLiteral("TonerVolumn: unkown"));
    EXPECT_EQ(text(*window, "teTrayStatus"), QStringLiteral("PaperSize:none"));
    EXPECT_EQ(text(*window, "lineErrorStatus"), QStringLiteral("ErrState:"));
    EXPECT_EQ(textColour(*window, "lineErrorStatus"), QColor(Qt::black));

    MainWindow::iDeviceType = 1;
    // 0x11 has bits 0 and 4 set, and the expected tray line lists trays 1 and 5, with Letter
    // adding a second "(8.5x11R)" line.
    json.insert(QStringLiteral("TraySelect"), 0x11);
    json.insert(QStringLiteral("Tray1CurPages"), 1);
    json.insert(QStringLiteral("Tray1PaperSize"), QStringLiteral("jis-b5-white"));
    json.insert(QStringLiteral("Tray5PaperSize"), QStringLiteral("na-letter-white"));
    json.insert(QStringLiteral("DeviceError"), 0x20000);
    MainWindowTestAccess::getScanStatusAll(*window, new countedReply(json, &deleted));
    EXPECT_EQ(text(*window, "lineCartridgesStatus"),
              QStringLiteral("TonerVolumn: black:35% cyane:20% magenta:30% yellow:40%"));
    EXPECT_EQ(text(*window, "teTrayStatus"),
              QStringLiteral("PaperSize1:has paper type:B5\nPaperSize5:paperless type:Letter\n(8.5x11R)"));
    // A single blank is still an error text: red.
    EXPECT_EQ(text(*window, "lineErrorStatus"), QStringLiteral("ErrState: "));
    EXPECT_EQ(textColour(*window, "lineErrorStatus"), QColor(Qt::red));
}

TEST_F(DeviceStateTest, FamiliesChooseThePageLineAndTheErrorTable)
{
    // The patterns end in "%" and the device infos below match them, so the same error code gives
    // a different text for each family.
    wekCommon::setHb7(QStringLiteral("Quelmar.HB7-6000%"));
    wekCommon::setWz(QStringLiteral("Quelmar.WZ-2300%"));
    auto window = makeWindow(QStringLiteral("chinese"));
    QJsonObject json = stateReply();
    json.insert(QStringLiteral("DeviceError"), 0x6);

    wekCommon::setDeviceInfo(QStringLiteral("net;Quelmar.HB7-6000;127.0.0.1"));
    MainWindowTestAccess::getScanStatusAll(*window, new countedReply(json, &deleted));
    // For the HB7 family the page line stays bare although PlatenSource is A4; the WZ family shows
    // the platen.
    EXPECT_EQ(text(*window, "tePageSizePlaten"), QStringLiteral("纸张:"));
    EXPECT_EQ(text(*window, "lineErrorStatus"), QStringLiteral("故障状态: 双面盖板被打开"));

    wekCommon::setDeviceInfo(QStringLiteral("net;Quelmar.WZ-2300;127.0.0.1"));
    MainWindowTestAccess::getScanStatusAll(*window, new countedReply(json, &deleted));
    EXPECT_EQ(text(*window, "tePageSizePlaten"), QStringLiteral("纸张: 玻璃台:A4"));
    EXPECT_EQ(text(*window, "lineErrorStatus"), QStringLiteral("故障状态:未按时完成的预防性维护 纸盒空"));
    EXPECT_EQ(deleted, 2);
}

TEST_F(DeviceStateTest, ScanTimeLine)
{
    auto window = makeWindow();
    // Expected line: the index, start --> end, the language's scan-time label and the
    // milliseconds.
    MainWindowTestAccess::getScanTime(*window, 3, QStringLiteral("10:00:01"), QStringLiteral("10:00:20"), 19000);
    EXPECT_EQ(text(*window, "lineEditScanTime"), QStringLiteral("3: 10:00:01 --> 10:00:20 scanTime:  19000ms"));

    auto russian = makeWindow(QStringLiteral("russian"));
    MainWindowTestAccess::getScanTime(*russian, 1, QStringLiteral("a"), QStringLiteral("b"), 5);
    EXPECT_EQ(text(*russian, "lineEditScanTime"), QStringLiteral("1: a --> b Время сканирования:  5ms"));
}

TEST_F(DeviceStateTest, FirstContactWritesTheVersionLine)
{
    auto window = makeWindow();
    auto *laVer = window->findChild<QLabel *>(QStringLiteral("laVer"));
    // Connection type is set from an info whose model differs from the one set next; the version
    // line follows the later device info.
    MainWindowTestAccess::checkConnectType(*window, QStringLiteral("net;Quelmar.M1X.x;127.0.0.1"));
    wekCommon::setShowServerVersion(QStringLiteral("S1"));

    wekCommon::setDeviceInfo(QStringLiteral("net;Quelmar.M1X;127.0.0.1"));
    // The third argument becomes iTraySelect, the model text "M1X" gives kind 2, and the window
    // records that the device has answered.
    MainWindowTestAccess::getDeviceType(*window, QStringLiteral("M1X"), 3);
    EXPECT_EQ(laVer->text(), QStringLiteral("net M1X 127.0.0.1 client version:V6.1.73 Service Version:S1"));
    EXPECT_EQ(laVer->palette().color(QPalette::WindowText), QColor(Qt::black));
    EXPECT_EQ(MainWindow::iDeviceType, 2);
    EXPECT_EQ(MainWindow::iTraySelect, 3);
    EXPECT_TRUE(MainWindowTestAccess::deviceAnswered(*window));

    // Three "."-parts are shown whole; a colour model type gives kind 1.
    wekCommon::setDeviceInfo(QStringLiteral("net;A.B.C.D;127.0.0.1"));
    MainWindowTestAccess::getDeviceType(*window, QStringLiteral("R7730D"), 1);
    EXPECT_EQ(laVer->text(), QStringLiteral("net A.B.C 127.0.0.1 client version:V6.1.73 Service Version:S1"));
    EXPECT_EQ(MainWindow::iDeviceType, 1);
    // The server version is cleared again so that later tests do not see S1.
    wekCommon::setShowServerVersion(QString());
}

// Cancel is hidden for a manual R7700 and for a WZ model over USB, but stays visible for a WZ
// model over the network.
TEST_F(DeviceStateTest, FirstContactHidesCancelForR7700ManualAndWzUsb)
{
    wekCommon::setWz(QStringLiteral("Quelmar.WZ-2300%"));
    auto window = makeWindow();
    auto *cancel = window->findChild<QPushButton *>(QStringLiteral("btnCancelScan"));
    const struct
    {
        const char *info;
        bool manual;
        bool cancelShown;
    } cases[] = {
        {"net;Quelmar.M1;127.0.0.1", false, true},
        {"net;Quelmar.R7700;127.0.0.1", true, false},
        {"net;Quelmar.WZ-2300;127.0.0.1", false, true},
        {"linuxUsbScan;Quelmar.WZ-2300;2e8a&1234", false, false},
    };
    for (const auto &c : cases) {
        MainWindowTestAccess::checkConnectType(*window, QString::fromLatin1(c.info));
        // Shown again before each case, so a hide left by an earlier case cannot make the check
        // pass.
        cancel->show();
        wekCommon::setDeviceInfo(QString::fromLatin1(c.info));
        wekCommon::setDeviceIsManual(c.manual);
        MainWindowTestAccess::getDeviceType(*window, QStringLiteral("X"), 1);
        EXPECT_EQ(!cancel->isHidden(), c.cancelShown) << c.info;
    }
}

TEST_F(DeviceStateTest, SmallCommands)
{
    auto window = makeWindow();
    auto *scan = window->findChild<QPushButton *>(QStringLiteral("btnScan"));
    // The settings panel's preview switches the scan button.
    emit setting::getInstanceEx()->setScanBtnUse(false);
    EXPECT_FALSE(scan->isEnabled());
    emit setting::getInstanceEx()->setScanBtnUse(true);
    EXPECT_TRUE(scan->isEnabled());

    window->findChild<QPushButton *>(QStringLiteral("btnPort"))->click();
    EXPECT_TRUE(formPortChoose::getInstance()->isVisible());
    // The port chooser is a singleton, so it is hidden again to leave later tests a hidden one.
    formPortChoose::getInstance()->hide();

    // Every click opens a window of its own.
    auto *about = window->findChild<QPushButton *>(QStringLiteral("btnAbout"));
    about->click();
    about->click();
    // Visible about windows are counted among all top-level widgets and closed, so they do not
    // stay open into later tests.
    int abouts = 0;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (qobject_cast<aboutKivScanner *>(top) && top->isVisible()) {
            ++abouts;
            top->close();
        }
    }
    EXPECT_EQ(abouts, 2);

    // The continue prompt is a singleton as well; the test shows it and then hides it again.
    MainWindowTestAccess::showScanContinueUi(*window);
    formScanContiue *prompt = formScanContiue::getInstance();
    EXPECT_TRUE(prompt->isVisible());
    prompt->hide();
}

} // namespace
