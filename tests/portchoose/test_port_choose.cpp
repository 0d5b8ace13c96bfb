// The connection-choice window offscreen: the three choices, busy mode, the
// USB refresh with a fake USB backend, the typed-address test with a fake
// ping, and what a confirmation sends and writes.
#include "portTestSupport.h"

#include "common/wekcommon.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

namespace {

using A = formPortChooseTestAccess;

// The six value widgets, a pair for each choice: the USB text and its refresh, the combo and its
// refresh, the address field and its test button. Only the chosen pair is expected to be enabled.
const char *const kValueWidgets[] = {"leUsb", "btnUsbUpdate", "comAutoFindDevices", "btnAutoFindUpdate", "leIp",
                                     "btnManualIp"};
// The nine widgets that busy mode disables. leUsb and btnQuit are left out on purpose, because
// busy mode leaves them alone.
const char *const kBusyWidgets[] = {"cbUseAutoFind", "cbUseManualIp",     "cbUseUsb",
                                    "comAutoFindDevices", "btnOk",       "btnCacel",
                                    "btnManualIp",   "btnAutoFindUpdate", "btnUsbUpdate"};

// Takes a pointer and a count so it works for both arrays. It keeps the array order, so it can be
// compared with literal lists.
QStringList enabledOf(formPortChoose &w, const char *const *names, size_t count)
{
    QStringList enabled;
    for (size_t i = 0; i < count; ++i) {
        if (widget<QWidget>(w, names[i])->isEnabled())
            enabled << QString::fromLatin1(names[i]);
    }
    return enabled;
}

QStringList enabledValueWidgets(formPortChoose &w)
{
    return enabledOf(w, kValueWidgets, std::size(kValueWidgets));
}

// Returns the first checked box in this fixed order, or an empty string when none is checked. That
// empty string matches a case whose checked field is "".
QString checkedBox(formPortChoose &w)
{
    for (const char *name : {"cbUseUsb", "cbUseAutoFind", "cbUseManualIp"}) {
        if (widget<QCheckBox>(w, name)->isChecked())
            return QString::fromLatin1(name);
    }
    return QString();
}

// The record the fake backend's openable device yields: the kind twice, then the lower-case ids.
const QString kUsbRecord = QStringLiteral("linuxUsbScan;linuxUsbScan;1a2b&0c3d");
const QString kNotConnectedUsb = QStringLiteral("warn|Scanner not connected Please check if the power is turned on, "
                                                "Please check if the USB cable is connected, ");
const QString kNotConnectedNet = QStringLiteral("warn|Scanner not connected Please check if the power is turned on, "
                                                "Please check if the network connection is normal, ");
const QString kIllegal = QStringLiteral("warn|ip is illegal Please re-enter the printer IP");

// A shown window with one choice made, its sent choices and its boxes.
class PortChooseShown : public ::testing::Test
{
protected:
    // The recorder is connected before the window is shown and before the choice is set.
    void show(const char *choice)
    {
        w = setup.make();
        choices = std::make_unique<ChoiceRecorder>(*w);
        w->show();
        w->slotSetUiShow(QString::fromLatin1(choice));
    }

    PortWindowSetup setup;
    std::unique_ptr<formPortChoose> w;
    std::unique_ptr<ChoiceRecorder> choices;
    // Lives as long as the fixture, so every modal box during a test is answered and recorded.
    BoxAnswerer boxes;
};

} // namespace

TEST(PortChoose, SetUiShowChecksTheNamedChoiceOnly)
{
    const struct
    {
        const char *word;
        const char *checked; // empty: nothing changes
        QStringList enabled;
        bool usbTextEmptied;
    } cases[] = {
        {"usb", "cbUseUsb", {"leUsb", "btnUsbUpdate"}, false},
        {"AutoFind", "cbUseAutoFind", {"comAutoFindDevices", "btnAutoFindUpdate"}, false},
        {"MANUALIP", "cbUseManualIp", {"leIp", "btnManualIp"}, true},
        {"autoIp", "", {}, false},
        {"", "", {}, false},
    };
    for (const auto &c : cases) {
        PortWindowSetup setup;
        auto w = setup.make();
        // Filled first, so each case shows whether its choice empties it; only MANUALIP does.
        widget<QLineEdit>(*w, "leUsb")->setText(QStringLiteral("linuxUsbScan M7"));
        const QStringList enabledBefore = enabledValueWidgets(*w);

        w->slotSetUiShow(QString::fromLatin1(c.word));
        EXPECT_EQ(checkedBox(*w), QString::fromLatin1(c.checked)) << c.word;
        // When checked is empty, the case expects the enabled set from before the call.
        EXPECT_EQ(enabledValueWidgets(*w), *c.checked ? c.enabled : enabledBefore) << c.word;
        EXPECT_EQ(widget<QLineEdit>(*w, "leUsb")->text().isEmpty(), c.usbTextEmptied) << c.word;
    }
}

TEST(PortChoose, BoxesAreExclusiveAndClickingChoosesLikeTheWord)
{
    PortWindowSetup setup;
    auto w = setup.make();
    w->slotSetUiShow(QStringLiteral("USB"));
    widget<QLineEdit>(*w, "leUsb")->setText(QStringLiteral("x"));
    // A click on a box acts like slotSetUiShow. Switching to the address choice unchecks USB and
    // empties leUsb.
    widget<QCheckBox>(*w, "cbUseManualIp")->click();
    EXPECT_EQ(checkedBox(*w), QStringLiteral("cbUseManualIp"));
    EXPECT_EQ(enabledValueWidgets(*w), (QStringList{"leIp", "btnManualIp"}));
    EXPECT_TRUE(widget<QLineEdit>(*w, "leUsb")->text().isEmpty());
    widget<QCheckBox>(*w, "cbUseAutoFind")->click();
    EXPECT_EQ(checkedBox(*w), QStringLiteral("cbUseAutoFind"));
    EXPECT_EQ(enabledValueWidgets(*w), (QStringList{"comAutoFindDevices", "btnAutoFindUpdate"}));
}

TEST(PortChoose, BusyModeDisablesNineWidgetsAndLeavingItEnablesAllNine)
{
    PortWindowSetup setup;
    auto w = setup.make();
    w->slotSetUiShow(QStringLiteral("USB"));
    w->disableUi();
    EXPECT_TRUE(A::busy(*w));
    EXPECT_TRUE(enabledOf(*w, kBusyWidgets, std::size(kBusyWidgets)).isEmpty());
    // While busy, the tip label holds the wait text with three leading spaces.
    EXPECT_EQ(widget<QLabel>(*w, "laShowTips")->text(), QStringLiteral("   is find device please wait.."));
    // Untouched by busy mode.
    EXPECT_TRUE(widget<QLineEdit>(*w, "leUsb")->isEnabled());
    EXPECT_TRUE(widget<QPushButton>(*w, "btnQuit")->isEnabled());

    w->enableUi();
    EXPECT_FALSE(A::busy(*w));
    EXPECT_EQ(enabledOf(*w, kBusyWidgets, std::size(kBusyWidgets)).size(), int(std::size(kBusyWidgets)));
    EXPECT_EQ(widget<QLabel>(*w, "laShowTips")->text(), QStringLiteral(" "));
}

TEST(PortChoose, TextsFollowTheLanguage)
{
    const struct
    {
        const char *language;
        const char *usbBox;
        const char *wait;
    } cases[] = {
        {"english", "Use the local USB port", "is find device please wait.."},
        {"russian", "Использовать локальный порт USB", "Ищу устройство. Пожалуйста, подождите."},
        {"English", "使用本地usb端口", "正在查找设备中、请稍等.."},
    };
    for (const auto &c : cases) {
        PortWindowSetup setup(QString::fromLatin1(c.language));
        auto w = setup.make();
        EXPECT_EQ(widget<QCheckBox>(*w, "cbUseUsb")->text(), QString::fromUtf8(c.usbBox)) << c.language;
        EXPECT_EQ(A::texts(*w).strFindDeviceWait, QString::fromUtf8(c.wait)) << c.language;
        // Every language gives the same 650 by 420 window.
        EXPECT_EQ(w->size(), QSize(650, 420));
    }
}

TEST(PortChoose, UsbRefreshShowsTheProbedDeviceOrTellsItIsMissing)
{
    PortWindowSetup setup;
    auto w = setup.make();
    BoxAnswerer boxes;

    // Not the chosen row: nothing happens.
    invoke(*w, "on_btnUsbUpdate_clicked");
    // The refresh does nothing while USB is not the chosen row; the backend is not even probed.
    EXPECT_TRUE(setup.usb.names.isEmpty());

    w->slotSetUiShow(QStringLiteral("USB"));
    invoke(*w, "on_btnUsbUpdate_clicked");
    EXPECT_EQ(setup.usb.names, QStringList{QStringLiteral("1A2B&0c3d%")});
    // A failed probe disconnects once, leaves the text empty, shows the USB-only warning and ends
    // busy mode.
    EXPECT_EQ(setup.usb.disconnects, 1);
    EXPECT_TRUE(widget<QLineEdit>(*w, "leUsb")->text().isEmpty());
    EXPECT_EQ(boxes.seen, QStringList{kNotConnectedUsb});
    EXPECT_FALSE(A::busy(*w));

    // Now the device can be opened: the refresh shows its entry text, stores its record in both
    // the USB list and the search list, and sets the connection kind to linuxUsbScan.
    setup.usb.openable = QStringList{QStringLiteral("1A2B&0c3d%")};
    invoke(*w, "on_btnUsbUpdate_clicked");
    EXPECT_EQ(widget<QLineEdit>(*w, "leUsb")->text(), QStringLiteral("linuxUsbScan M7"));
    EXPECT_EQ(A::usb(*w), QVector<QString>{kUsbRecord});
    EXPECT_EQ(A::found(*w), QVector<QString>{kUsbRecord});
    EXPECT_EQ(A::connectType(*w), QStringLiteral("linuxUsbScan"));
    EXPECT_EQ(boxes.seen.size(), 1);
    // Each refresh adds the record to the search's list again.
    invoke(*w, "on_btnUsbUpdate_clicked");
    EXPECT_EQ(A::usb(*w), QVector<QString>{kUsbRecord});
    EXPECT_EQ(A::found(*w), (QVector<QString>{kUsbRecord, kUsbRecord}));
}

TEST_F(PortChooseShown, ConfirmedUsbDeviceIsSentAndWrittenAndTheHistoryEmptied)
{
    show("usb");
    setup.usb.openable = QStringList{QStringLiteral("1A2B&0c3d%")};
    invoke(*w, "on_btnUsbUpdate_clicked");
    ASSERT_EQ(widget<QLineEdit>(*w, "leUsb")->text(), QStringLiteral("linuxUsbScan M7"));

    invoke(*w, "on_btnOk_clicked");
    ASSERT_EQ(choices->sent.size(), 1);
    EXPECT_EQ(choices->sent.first(),
              (QStringList{"USB", "linuxUsbScan", kUsbRecord, QStringLiteral("linuxUsbScan M7")}));
    EXPECT_EQ(setup.devicesEntry("deviceType"), QStringLiteral("USB"));
    EXPECT_EQ(setup.devicesEntry("manualIpDevice"), QString());
    // A USB choice leaves all three found-device entries empty, unlike an automatic-search choice.
    for (const char *key : {"device1", "device2", "device3"})
        EXPECT_EQ(setup.devicesEntry(key), QString()) << key;
    EXPECT_FALSE(w->isVisible());
    // After confirming, the text and both record lists are cleared and btnOk is enabled again.
    EXPECT_TRUE(widget<QLineEdit>(*w, "leUsb")->text().isEmpty());
    EXPECT_TRUE(A::usb(*w).isEmpty() && A::found(*w).isEmpty());
    EXPECT_TRUE(widget<QPushButton>(*w, "btnOk")->isEnabled());

    // Shown again without a refresh: nothing to confirm.
    EXPECT_TRUE(boxes.seen.isEmpty());
    w->show();
    invoke(*w, "on_btnOk_clicked");
    // With the lists emptied, a second confirmation finds no record. It warns, sends nothing and
    // keeps the window open.
    EXPECT_EQ(boxes.seen, QStringList{kNotConnectedUsb});
    EXPECT_EQ(choices->sent.size(), 1);
    EXPECT_TRUE(w->isVisible());
}

// No choice was set, so the prepared record and the typed address are not sent. The file stays
// byte for byte as written, yet the window hides and both are cleared.
TEST(PortChoose, ConfirmationWithoutAChoiceSendsAndWritesNothing)
{
    PortWindowSetup setup;
    auto w = setup.make();
    ChoiceRecorder choices(*w);
    A::found(*w) = {QStringLiteral("net;Quelmar.M1.A1;127.0.0.2")};
    widget<QLineEdit>(*w, "leIp")->setText(QStringLiteral("127.0.0.7"));
    w->show();
    invoke(*w, "on_btnOk_clicked");
    EXPECT_TRUE(choices.sent.isEmpty());
    EXPECT_EQ(readFile(setup.cfgPath()), kPortConfig);
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(A::found(*w).isEmpty());
    EXPECT_TRUE(widget<QLineEdit>(*w, "leIp")->text().isEmpty());
}

TEST_F(PortChooseShown, AutoFindWithoutAnEntryTellsTheUserAndStaysOpen)
{
    show("AUTOFIND");
    // An entry without its record counts as none.
    widget<QComboBox>(*w, "comAutoFindDevices")->addItem(QStringLiteral("M1 127.0.0.2"));
    // Round one confirms with that entry and no record; round two confirms with an empty combo.
    // Each round gives the network warning.
    for (int round = 0; round < 2; ++round) {
        invoke(*w, "on_btnOk_clicked");
        widget<QComboBox>(*w, "comAutoFindDevices")->clear();
    }
    EXPECT_EQ(boxes.seen, (QStringList{kNotConnectedNet, kNotConnectedNet}));
    EXPECT_TRUE(choices->sent.isEmpty());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(readFile(setup.cfgPath()), kPortConfig);
}

TEST(PortChoose, TypedAddressIsCheckedReadAsDecimalAndPinged)
{
    const struct
    {
        const char *typed;
        QStringList pings;
        QStringList boxes;
        const char *record; // empty: the test fails
    } cases[] = {
        {"127.0.0.7", {"-c 2 127.0.0.7"}, {"warn|Network is working"}, "net;XXX.BZQ-XXX.XXX;127.0.0.7"},
        {"127.000.000.007", {"-c 2 127.0.0.7"}, {"warn|Network is working"}, "net;XXX.BZQ-XXX.XXX;127.0.0.7"},
        {"127.0.0.08", {"-c 2 127.0.0.8"}, {"warn|Network is working"}, "net;XXX.BZQ-XXX.XXX;127.0.0.8"},
        {"127.0.0.9", {"-c 2 127.0.0.9"}, {kNotConnectedNet}, ""},
        {"::1", {}, {kIllegal}, ""},
        {"127.0.0.256", {}, {kIllegal}, ""},
        {"127.0.1", {}, {kIllegal}, ""},
        {"", {}, {kIllegal}, ""},
        {"-c 1 127.0.0.7", {}, {kIllegal}, ""},
    };
    for (const auto &c : cases) {
        PortWindowSetup setup;
        FakePing ping(QStringLiteral(KIV_FAKE_PING_EXE), QStringLiteral("127.0.0.7,127.0.0.8"));
        ASSERT_TRUE(ping.isValid());
        auto w = setup.make();
        BoxAnswerer boxes;
        w->slotSetUiShow(QStringLiteral("MANUALIP"));
        widget<QLineEdit>(*w, "leIp")->setText(QString::fromLatin1(c.typed));
        // Called with true. Every passing case expects the success box.
        const bool ok = w->bManualIpTest(true);
        EXPECT_EQ(ok, *c.record != '\0') << c.typed;
        EXPECT_EQ(ping.calls(), c.pings) << c.typed;
        EXPECT_EQ(boxes.seen, c.boxes) << c.typed;
        EXPECT_EQ(A::manual(*w), *c.record ? QVector<QString>{QString::fromLatin1(c.record)} : QVector<QString>{})
            << c.typed;
        // Every case, passing or failing, ends busy mode.
        EXPECT_FALSE(A::busy(*w)) << c.typed;
    }
}

TEST_F(PortChooseShown, ConfirmedTypedAddressIsTestedAgainWithoutSuccessBox)
{
    FakePing ping(QStringLiteral(KIV_FAKE_PING_EXE), QStringLiteral("127.0.0.7"));
    ASSERT_TRUE(ping.isValid());
    show("MANUALIP");
    widget<QLineEdit>(*w, "leIp")->setText(QStringLiteral("127.0.0.7"));
    // The test button pings once and shows the success box. The confirmation then pings again
    // without showing that box.
    invoke(*w, "on_btnManualIp_clicked");
    invoke(*w, "on_btnOk_clicked");

    const QString record = QStringLiteral("net;XXX.BZQ-XXX.XXX;127.0.0.7");
    ASSERT_EQ(choices->sent.size(), 1);
    // For a typed address, the record is both the third and the fourth text.
    EXPECT_EQ(choices->sent.first(), (QStringList{"MANUALIP", "net", record, record}));
    EXPECT_EQ(ping.calls(), (QStringList{"-c 2 127.0.0.7", "-c 2 127.0.0.7"}));
    EXPECT_EQ(boxes.seen, QStringList{QStringLiteral("warn|Network is working")});
    EXPECT_EQ(setup.devicesEntry("deviceType"), QStringLiteral("MANUALIP"));
    // manualIpDevice holds the full record, and the found-device entries are emptied.
    EXPECT_EQ(setup.devicesEntry("manualIpDevice"), record);
    for (const char *key : {"device1", "device2", "device3"})
        EXPECT_EQ(setup.devicesEntry(key), QString()) << key;
    EXPECT_FALSE(w->isVisible());

    // A failed test keeps the window open with nothing sent.
    w->show();
    widget<QLineEdit>(*w, "leIp")->setText(QStringLiteral("::1"));
    // The refused address never reaches the ping, so the call count stays at 2.
    invoke(*w, "on_btnOk_clicked");
    EXPECT_EQ(choices->sent.size(), 1);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(widget<QPushButton>(*w, "btnOk")->isEnabled());
    EXPECT_EQ(boxes.seen.last(), kIllegal);
    EXPECT_EQ(ping.calls().size(), 2);
}

TEST_F(PortChooseShown, DuringASlowPingOkCancelAndQuitDoNothing)
{
    // The fake ping takes 1000 ms to answer.
    FakePing ping(QStringLiteral(KIV_FAKE_PING_EXE), QStringLiteral("127.0.0.7"), 1000);
    ASSERT_TRUE(ping.isValid());
    show("MANUALIP");
    widget<QLineEdit>(*w, "leIp")->setText(QStringLiteral("127.0.0.7"));

    bool triedDuringPing = false;
    bool stillShown = false;
    // Fires 300 ms in, while on_btnManualIp_clicked is still waiting for the ping and events are
    // being handled. The three slots must find the window busy and do nothing.
    QTimer::singleShot(300, w.get(), [&] {
        triedDuringPing = A::busy(*w);
        for (const char *slot : {"on_btnOk_clicked", "on_btnCacel_clicked", "on_btnQuit_clicked"})
            invoke(*w, slot);
        stillShown = w->isVisible();
    });
    QElapsedTimer clock;
    clock.start();
    invoke(*w, "on_btnManualIp_clicked");
    // At least 900 ms have passed, which shows the slot waited for the slow ping.
    EXPECT_GE(clock.elapsed(), 900);
    EXPECT_TRUE(triedDuringPing);
    EXPECT_TRUE(stillShown);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(choices->sent.isEmpty());
    EXPECT_EQ(readFile(setup.cfgPath()), kPortConfig);
    // Only the test button's ping ran; the OK slot started none.
    EXPECT_EQ(ping.calls(), QStringList{QStringLiteral("-c 2 127.0.0.7")});
    EXPECT_FALSE(A::busy(*w));
}

TEST(PortChoose, DestroyingTheWindowMidPingWaitsForTheTask)
{
    PortWindowSetup setup;
    FakePing ping(QStringLiteral(KIV_FAKE_PING_EXE), QStringLiteral("127.0.0.7"), 1000);
    ASSERT_TRUE(ping.isValid());
    auto w = setup.make();
    // Starts the background ping. The wait below makes sure the task is in the middle of the ping
    // before the window goes away.
    A::startPing(*w, QStringLiteral("127.0.0.7"));
    ASSERT_TRUE(waitUntil([&] { return ping.calls().size() == 1; }, 5000));
    EXPECT_TRUE(A::pingRunning(*w));
    // The task writes the window's finished flag when the ping ends.
    w.reset();

    // And the way a quit takes it: deleted later, while the test waits.
    auto *late = setup.make().release();
    QPointer<formPortChoose> watch(late);
    A::startPing(*late, QStringLiteral("127.0.0.7"));
    late->deleteLater();
    ASSERT_TRUE(waitUntil([&] { return watch.isNull(); }, 5000));
}

TEST_F(PortChooseShown, AFailedSaveIsToldAndTheWindowStillCloses)
{
    show("USB");
    setup.usb.openable = QStringList{QStringLiteral("1A2B&0c3d%")};
    invoke(*w, "on_btnUsbUpdate_clicked");
    const QString missing = setup.folders.app() + QStringLiteral("/gone.ini");
    // Points the configuration at a file that does not exist, so the save fails and reports false.
    wekCommon::setCfgFilePath(missing);
    EXPECT_FALSE(w->saveDeviceConnectType(QStringLiteral("USB"), QString(), QString(), true));

    // The choice is still sent and the window still closes. The box names the missing path, and
    // the save does not create the file.
    invoke(*w, "on_btnOk_clicked");
    EXPECT_EQ(choices->sent.size(), 1);
    EXPECT_EQ(boxes.seen, QStringList{QStringLiteral("warn|not find config file ") + missing});
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_FALSE(w->isVisible());
}
