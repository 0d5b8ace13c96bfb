// The whole start-up search, offscreen, against two simulated discovery
// responders, with the fake ping and the fake USB backend; its boxes and
// windows are answered as a user would.
#include "searchDeviceTestAccess.h"
#include "searchTestSupport.h"

#include "common/wekcommon.h"
#include "customControl/IPAddress.h"
#include "dialogMessagebox.h"
#include "listDevice.h"
#include "discoveryResponders.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QTest>

using kivsim::SimDiscovery;
using kivsim::SimDiscoveryReply;

namespace {

using A = searchDeviceTestAccess;

// Set in SetUp to the fixture's two responders; the first is also checked to show that a search
// sent no probe at all.
SimDiscovery *first = nullptr;
SimDiscovery *second = nullptr;

// Captions the window driver records for the boxes these searches open, written as "kind|text":
// this one for a USB search that finds nothing, the next for a silent manual address, the third
// for an autofind where nothing answers.
const QString kWarnUsb = QStringLiteral(
    "warn|Scanner not connected Please check if the power is turned on, Please check if the USB cable is connected, ");
const QString kWarnNet = QStringLiteral("warn|Scanner not connected Please check if the power is turned on, Please "
                                        "check if the network connection is normal, ");
const QString kWarnAll = QStringLiteral(
    "warn|Scanner not connected Please check if the power is turned on, Please check if the USB cable is connected, "
    "Please check if the network connection is normal, ");
// The record returned for the fake USB device "2e8a&7701": the USB kind twice, then the vendor and
// product ids joined by "&".
const QString kUsbRecord = QStringLiteral("linuxUsbScan;linuxUsbScan;2e8a&7701");

// Builds a configuration from the given [Devices] lines and, unless discoverySettings is false,
// the probe text, the accepted name pattern and the USB ids. Without those sections the search
// reports the file as failed and returns 1.
QByteArray iniWith(const QByteArray &devices, bool discoverySettings = true)
{
    QByteArray ini = "[Devices]\n" + devices;
    if (discoverySettings)
        ini += "\n[BroadCast]\nQueryRequest=KIVSCAN_QUERY\nQueryReponsePre=Quelmar%\n"
               "[LinuxUsb]\nVid=2E8A\nPids=7701&R7700%\n";
    return ini;
}

// Returns the first visible device list among the top-level windows, or null, so a test can check
// that a cancelled search left no list on screen.
listDevice *shownList()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *list = qobject_cast<listDevice *>(window); list && list->isVisible())
            return list;
    }
    return nullptr;
}

QStringList rowsOf(listDevice *list)
{
    QStringList rows;
    const QAbstractItemModel *model = list->findChild<QTableView *>(QStringLiteral("tableView"))->model();
    for (int row = 0; row < model->rowCount(); ++row)
        rows << model->index(row, 0).data().toString();
    return rows;
}

// Clicks the centre of the row's first cell, so the selection changes as it would for a user
// rather than through the model.
void clickRow(listDevice *list, int row)
{
    auto *table = list->findChild<QTableView *>(QStringLiteral("tableView"));
    const QRect cell = table->visualRect(table->model()->index(row, 0));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
}

// Clicks the named button directly; a missing button would be dereferenced as null.
void clickButton(QWidget *window, const char *name)
{
    window->findChild<QPushButton *>(QString::fromLatin1(name))->click();
}

// A window step: in the device list, note its rows and choose row `row`.
WindowDriver::Step chooseRow(int row, QStringList *rows)
{
    // For any window that is not a device list it returns false and does nothing. The rows are
    // read before the click, so they are the rows as first shown.
    return [row, rows](QWidget *window) {
        auto *list = qobject_cast<listDevice *>(window);
        if (!list)
            return false;
        *rows = rowsOf(list);
        clickRow(list, row);
        clickButton(list, "btnChoose");
        return true;
    };
}

// The message window a search left open, if any.
dialogMessagebox *openMessage()
{
    // The same scan as shownList, for message windows that stay visible after the search has
    // returned.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *message = qobject_cast<dialogMessagebox *>(window); message && message->isVisible())
            return message;
    }
    return nullptr;
}

} // namespace

class SearchFlow : public RespondersTest<2>
{
protected:
    // Every test starts with English texts, no published device and the manual flag cleared,
    // because the search and the checks below read these shared wekCommon values.
    void SetUp() override
    {
        RespondersTest::SetUp();
        first = DiscoveryResponders::at(0);
        second = DiscoveryResponders::at(1);
        ASSERT_TRUE(folders.isValid() && ping.isValid());
        wekCommon::setLanguageShow(QStringLiteral("english"));
        wekCommon::setDeviceInfo(QStringLiteral("none;none;none"));
        wekCommon::setDeviceIsManual(false);
    }

    // The search is given folders.app() and reads this file from it.
    QString iniPath() const { return folders.app() + QStringLiteral("/kivScanConfig.ini"); }

    // Runs one search with the configuration and the window step given.
    int search(const QByteArray &ini, WindowDriver::Step step, QString *info, QStringList *seen = nullptr)
    {
        // The configuration is written before the driver and the searchDevice exist, so the search
        // reads it. The driver lives for the whole call, so every window the search opens goes to
        // the step.
        writeFile(iniPath(), ini);
        WindowDriver driver(std::move(step));
        searchDevice s;
        *info = QString();
        // The cases below show the codes: 0 for a device chosen, 2 when nothing was found and the
        // start goes on without one, 1 for a bad configuration or a list that cannot be filled,
        // and -1 when the user cancels.
        const int result = A::search(s, folders.app(), *info);
        if (seen)
            *seen = driver.seen;
        return result;
    }

    TestFolders folders;
    FakePing ping{QStringLiteral("127.0.0.9")};
    FakeUsbBackend usb;
};

TEST_F(SearchFlow, UsbAndManualAddressWays)
{
    // An empty usbPath means no USB device. boxes are the window captions seen, and pings are the
    // ping arguments this case adds.
    const struct
    {
        const char *what;
        QByteArray devices;
        const char *usbPath;
        int result;
        QString info;
        QStringList boxes;
        QStringList pings;
    } cases[] = {
        {"usb with a record", "deviceType=usb\n", "2e8a&7701", 0, kUsbRecord, {}, {}},
        {"usb with nothing", "deviceType=Usb\n", "", 2, "", {kWarnUsb}, {}},
        {"manual address answering", "deviceType=manualip\nmanualIpDevice=\"net;Quelmar.M9.x;127.0.0.9\"\n", "", 0,
         "net;Quelmar.M9.x;127.0.0.9", {}, {"-c 2 127.0.0.9"}},
        {"manual address with leading zeros",
         "deviceType=MANUALIP\nmanualIpDevice=\"net;Quelmar.M9.x;127.000.000.009\"\n", "", 0, "net;Quelmar.M9.x;127.0.0.9", {}, {"-c 2 127.0.0.9"}},
        {"manual address silent", "deviceType=MANUALIP\nmanualIpDevice=\"net;Quelmar.M8.x;127.0.0.8\"\n", "", 2, "",
         {kWarnNet}, {"-c 2 127.0.0.8"}},
        {"manual device of two fields", "deviceType=MANUALIP\nmanualIpDevice=\"net;127.0.0.9\"\n", "", 2, "",
         {kWarnNet}, {}},
    };
    // ping.calls() collects calls across cases, so each case compares only the calls made after
    // the previous count. For example, after two cases with one ping each, mid(2) gives the third
    // case's calls.
    int pingsBefore = 0;
    for (const auto &c : cases) {
        usb.setDevice(QString::fromLatin1(c.usbPath));
        const QByteArray ini = iniWith(c.devices);
        QString info;
        QStringList seen;
        EXPECT_EQ(search(ini, acceptMessageBox, &info, &seen), c.result) << c.what;
        EXPECT_EQ(info, c.info) << c.what;
        EXPECT_EQ(seen, c.boxes) << c.what;
        EXPECT_EQ(ping.calls().mid(pingsBefore), c.pings) << c.what;
        pingsBefore = ping.calls().size();
        // Compared byte for byte: none of these ways writes history or wake-up keys back to the
        // file.
        EXPECT_EQ(readFile(iniPath()), ini) << c.what << ": nothing is written";
        EXPECT_EQ(wekCommon::getDeviceInfo(), QStringLiteral("none;none;none")) << c.what;
        // USB and manual-address searches never probe the discovery responders.
        EXPECT_TRUE(first->probes().isEmpty()) << c.what << ": no discovery";
    }
}

TEST_F(SearchFlow, AutofindTakesTheOnlyDeviceAndWritesNothing)
{
    // A single reply gives autofind exactly one device to take without showing a list.
    first->setReplies({SimDiscoveryReply::of(QStringLiteral("127.0.0.2"), "Quelmar.M1.A1")});
    const QByteArray ini = iniWith("deviceType=AutoFind\n");
    QString info;
    QStringList seen;
    // With the search's waits lengthened, finishing within half of kWaitMs shows that the reply,
    // not the end timer, ended the search.
    LongSearchWaits longWaits;
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(search(ini, acceptMessageBox, &info, &seen), 0);
    // Ended by the reply, not by the end-of-search timer.
    EXPECT_LT(clock.elapsed(), LongSearchWaits::kWaitMs / 2);
    EXPECT_EQ(info, QStringLiteral("net;Quelmar.M1.A1;127.0.0.2"));
    EXPECT_EQ(wekCommon::getDeviceInfo(), info);
    EXPECT_TRUE(seen.isEmpty());
    EXPECT_EQ(readFile(iniPath()), ini);
    // The configuration has one probe text, so the first responder gets exactly one datagram.
    EXPECT_EQ(first->probes().size(), 1);
}

TEST_F(SearchFlow, AutofindWithNothingTellsTheUserAndGoesOnWithoutDevice)
{
    QString info;
    QStringList seen;
    // Nothing answers and there is no USB device. The single box names both the USB and network
    // checks, and code 2 lets the start continue without a device.
    EXPECT_EQ(search(iniWith("deviceType=AUTOFIND\n"), acceptMessageBox, &info, &seen), 2);
    EXPECT_EQ(info, QString());
    EXPECT_EQ(seen, QStringList{kWarnAll});
}

TEST_F(SearchFlow, AutofindTakesALoneUsbRecord)
{
    usb.setDevice(QStringLiteral("2e8a&7701"));
    QString info;
    EXPECT_EQ(search(iniWith("deviceType=AUTOFIND\n"), acceptMessageBox, &info), 0);
    EXPECT_EQ(info, kUsbRecord);
    EXPECT_EQ(wekCommon::getDeviceInfo(), kUsbRecord);
}

TEST_F(SearchFlow, NothingFoundAndEscapeCancelsWithoutList)
{
    bool listSeen = false;
    QString info;
    QStringList seen;
    // An empty deviceType takes the way that would offer a list. Escaping the "add it manually?"
    // box declines, so no list opens and the search returns -1.
    const int result = search(iniWith("deviceType=\n"), [&](QWidget *window) {
        listSeen = listSeen || qobject_cast<listDevice *>(window);
        return escapeMessageBox(window);
    }, &info, &seen);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(seen, QStringList{QStringLiteral("confirm|Can't find the device and manually add it?")});
    EXPECT_FALSE(listSeen);
}

TEST_F(SearchFlow, BadConfigurationLeavesTheFindWindowAndSendsNothing)
{
    // Preset, so the check shows that a failed search leaves info untouched.
    QString info = QStringLiteral("untouched");
    writeFile(iniPath(), iniWith("deviceType=AUTOFIND\n", false));
    searchDevice s;
    // The configuration lacks the discovery and USB sections, so the search returns 1 without
    // probing. The 300 ms wait gives any stray probe time to arrive.
    EXPECT_EQ(A::search(s, folders.app(), info), 1);
    EXPECT_EQ(info, QStringLiteral("untouched"));
    QTest::qWait(300);
    EXPECT_TRUE(first->probes().isEmpty());

    QPointer<dialogMessagebox> message = openMessage();
    ASSERT_TRUE(message);
    EXPECT_EQ(describeWindow(message), QStringLiteral("find|Find Configuration Files kivScanConfig.ini fail"));
    EXPECT_TRUE(message->isModal());
    // Dismissed, it closes for real: the program's last window is gone.
    message->dismiss();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(message.isNull());
}

TEST_F(SearchFlow, AListThatCannotBeFilledEndsWithTheScannerWindow)
{
    // Without "&" the id cannot be split into vendor and product, so the list cannot be filled and
    // the search returns 1, leaving the "Scanner not found" window open.
    usb.setDevice(QStringLiteral("2e8a7701")); // no "&" between the ids
    QString info;
    EXPECT_EQ(search(iniWith("deviceType=\n"), acceptMessageBox, &info), 1);
    QPointer<dialogMessagebox> message = openMessage();
    ASSERT_TRUE(message);
    EXPECT_EQ(message->windowTitle(), QStringLiteral("find"));
    EXPECT_EQ(message->text(), QStringLiteral("Scanner not found, please connect scanner..\nkivscannerV6.1.73"));
    message->dismiss();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(message.isNull());
}

TEST_F(SearchFlow, ChoosingTheSecondRowReturnsItsRecordAndRemembersIt)
{
    first->setReplies({SimDiscoveryReply::of(QStringLiteral("127.0.0.2"), "Quelmar.M1.A1")});
    // The second responder replies 100 ms later, which fixes the row order: M1 first, then M2.
    second->setReplies({SimDiscoveryReply::of(QStringLiteral("127.0.0.3"), "Quelmar.M2.B2", 100)});
    QStringList rows;
    QString info;
    // Rows show the model part and the address. Row 1 is M2, whose record's last name part "B2"
    // becomes the wake-up MAC.
    const int result = search(iniWith("deviceType=\ndevice1=\"M7&127.0.0.7\"\n"), chooseRow(1, &rows), &info);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(rows, (QStringList{"M1 127.0.0.2", "M2 127.0.0.3"}));
    EXPECT_EQ(info, QStringLiteral("net;Quelmar.M2.B2;127.0.0.3"));
    EXPECT_EQ(wekCommon::getDeviceInfo(), info);
    EXPECT_FALSE(wekCommon::getDeviceIsManual());

    // device1 keeps the remembered M7 and the choice fills device2, the first empty slot, as the
    // history rules in test_search_history.cpp require.
    QSettings ini(iniPath(), QSettings::IniFormat);
    EXPECT_EQ(ini.value(QStringLiteral("Devices/device1")).toString(), QStringLiteral("M7&127.0.0.7"));
    EXPECT_EQ(ini.value(QStringLiteral("Devices/device2")).toString(), QStringLiteral("M2&127.0.0.3"));
    EXPECT_EQ(ini.value(QStringLiteral("WakeUp/Mac")).toString(), QStringLiteral("B2"));
    EXPECT_EQ(ini.value(QStringLiteral("WakeUp/Ip")).toString(), QStringLiteral("127.0.0.3"));
    // The remembered device that did not answer was pinged once.
    EXPECT_EQ(ping.calls(), QStringList{QStringLiteral("-c 2 127.0.0.7")});
}

TEST_F(SearchFlow, QuitOrACloseRequestCancelsAtOnce)
{
    first->setReplies({SimDiscoveryReply::of(QStringLiteral("127.0.0.2"), "Quelmar.M1.A1")});
    LongSearchWaits longWaits;
    // Run twice: once with the Quit button and once with a plain close of the window.
    for (const bool byButton : {true, false}) {
        QElapsedTimer sinceQuit;
        QString info;
        const int result = search(iniWith("deviceType=\n"), [&](QWidget *window) {
            auto *list = qobject_cast<listDevice *>(window);
            if (!list)
                return false;
            // Started just before the quit, so elapsed() measures how long the search took to
            // notice it.
            sinceQuit.start();
            if (byButton)
                clickButton(list, "btnQuit");
            else
                list->close(); // as the window manager's close does
            return true;
        }, &info);
        EXPECT_EQ(result, -1) << byButton;
        ASSERT_TRUE(sinceQuit.isValid());
        // The quit woke the search, which did not wait for its next look.
        EXPECT_LT(sinceQuit.elapsed(), LongSearchWaits::kWaitMs / 2) << byButton;
        EXPECT_EQ(info, QString());
        EXPECT_EQ(shownList(), nullptr);
    }
}

TEST_F(SearchFlow, AnAddressAddedByHandIsChosenAsAManualDevice)
{
    // A ping that answers the address about to be typed by hand.
    FakePing answering(QStringLiteral("127.0.0.4"));
    QString info;
    int step = 0;
    const int result = search(iniWith("deviceType=\n"), [&](QWidget *window) {
        // The first box asks whether to add a device by hand; accepting it opens the list.
        if (acceptMessageBox(window))
            return true; // "add one by hand?": yes
        auto *list = qobject_cast<listDevice *>(window);
        // step makes the list window be handled only once.
        if (!list || step++ > 0)
            return false;
        // The address goes into the shared IPAddress instance; btnNewIp then adds it to the list,
        // and btnChoose picks it.
        IPAddress::getInstance()->setIP(QStringLiteral("127.0.0.4"));
        clickButton(list, "btnNewIp");
        clickButton(list, "btnChoose");
        return true;
    }, &info);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(info, QStringLiteral("net;XXX.BZQ-XXX.XXX;127.0.0.4"));
    EXPECT_TRUE(wekCommon::getDeviceIsManual());
    QSettings ini(iniPath(), QSettings::IniFormat);
    EXPECT_EQ(ini.value(QStringLiteral("Devices/device1")).toString(), QStringLiteral("BZQ-XXX&127.0.0.4"));
}

TEST_F(SearchFlow, AQuitDuringTheListsOwnSearchEndsOnceItsWaitIsOver)
{
    first->setReplies({SimDiscoveryReply::of(QStringLiteral("127.0.0.2"), "Quelmar.M1.A1")});
    // The remembered device's ping keeps the list's end step waiting.
    FakePing slow(QStringLiteral("127.0.0.7"), 1000);
    bool searched = false;
    bool quitWhileWaiting = false;
    QPointer<listDevice> list;
    QString info;
    // The first visit presses btnFindDevice to start the list's own search. A later visit quits
    // once, and only while the list reports it is waiting.
    const int result = search(iniWith("deviceType=\ndevice1=\"M7&127.0.0.7\"\n"), [&](QWidget *window) {
        list = qobject_cast<listDevice *>(window);
        if (!list)
            return false;
        if (!searched) {
            searched = true;
            clickButton(list, "btnFindDevice");
            return true;
        }
        if (!list->isWaiting() || quitWhileWaiting)
            return false;
        quitWhileWaiting = true;
        clickButton(list, "btnQuit");
        return true;
    }, &info);
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(quitWhileWaiting);
    // The search freed its list only after the list's wait had unwound.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(list.isNull());
}

TEST_F(SearchFlow, ANameThatWouldBreakTheRememberedEntryIsNeitherListedNorRemembered)
{
    // Read back as "model&address", the first name would make the next start
    // take 127.0.0.9 (which answers the ping) for this device's address.
    first->setReplies({SimDiscoveryReply::of(QStringLiteral("127.0.0.2"), "Quelmar.M1&127.0.0.9.x"),
                       SimDiscoveryReply::of(QStringLiteral("127.0.0.4"), "Quelmar.M4\n.x"),
                       SimDiscoveryReply::of(QStringLiteral("127.0.0.5"), "Quelmar.M5\x1b[8m.x")});
    second->setReplies({SimDiscoveryReply::of(QStringLiteral("127.0.0.3"), "Quelmar.M2.B2", 100)});
    QStringList rows;
    QString info;
    const int result = search(iniWith("deviceType=\n"), chooseRow(0, &rows), &info);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(rows, QStringList{"M2 127.0.0.3"});
    EXPECT_EQ(info, QStringLiteral("net;Quelmar.M2.B2;127.0.0.3"));
    QSettings ini(iniPath(), QSettings::IniFormat);
    // The refused names left nothing behind: device2 stays empty.
    EXPECT_EQ(ini.value(QStringLiteral("Devices/device1")).toString(), QStringLiteral("M2&127.0.0.3"));
    EXPECT_EQ(ini.value(QStringLiteral("Devices/device2")).toString(), QString());

    // The next start, with every device silent, tries only the address remembered.
    DiscoveryResponders::reset();
    WindowDriver driver(escapeMessageBox);
    searchDevice again;
    QString none;
    EXPECT_EQ(A::search(again, folders.app(), none), -1);
    EXPECT_EQ(ping.calls(), QStringList{QStringLiteral("-c 2 127.0.0.3")});
}
