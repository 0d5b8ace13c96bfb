// The device list window: rows per kind, the choice, an address added by
// hand, clearing, quitting, its texts, skins and size.
#include "listDeviceTestAccess.h"
#include "searchTestSupport.h"

#include "common/wekcommon.h"
#include "customControl/IPAddress.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

using L = listDeviceTestAccess;

// Product ids after the '&' of a USB id are looked up here; 7799 has no entry.
const QMap<QString, QString> kUsbModels{{"7701", "R7700"}, {"7703", "Px-3"}, {"7704", "apnz"}};

// Puts the four parts into the entry's fields as they stand.
void typeAddress(const QStringList &parts)
{
    // The shared entry that each device list window places in itself.
    IPAddress *entry = IPAddress::getInstance();
    for (int i = 0; i < 4; ++i)
        entry->findChild<QLineEdit *>(QStringLiteral("txtIP%1").arg(i + 1))->setText(parts.value(i));
}

// Language, skin and style are process-wide and some tests change them, so each test starts from
// English, skin 0 and styles on. The registration lets QSignalSpy hold QVector<QString> signal
// arguments.
class ListDevice : public ::testing::Test
{
protected:
    void SetUp() override
    {
        wekCommon::setLanguageShow(QStringLiteral("english"));
        wekCommon::setUiSkinType(0);
        wekCommon::setUiQss(QStringLiteral("yes"));
        qRegisterMetaType<QVector<QString>>();
    }
};

} // namespace

TEST_F(ListDevice, EachKindShowsItsOwnText)
{
    // Records are "kind;name;id". For network rows, "Mk.Z20.S1" shows "Z20", while "Mk.Z20" and
    // "Solo" show their first part. Exact repeats are dropped, but the same address under another
    // name stays.
    const struct
    {
        const char *what;
        QVector<QString> records;
        QStringList rows;
        QVector<QString> kept;
    } cases[] = {
        {"network: model and address", {"net;Mk.Z20.S1;192.168.1.20", "net;Mk.Z20;10.0.0.1", "net;Solo;10.0.0.2"},
         {"Z20 192.168.1.20", "Mk 10.0.0.1", "Solo 10.0.0.2"}, {}},
        {"usb: name and model of the product id",
         {"linuxUsbScan;linuxUsbScan;2e8a&7701", "linuxUsbScan;linuxUsbScan;2e8a&7703",
          "linuxUsbScan;linuxUsbScan;2e8a&7704", "linuxUsbScan;linuxUsbScan;2e8a&7799"},
         {"linuxUsbScan R7700", "linuxUsbScan ", "linuxUsbScan ", "linuxUsbScan "}, {}},
        {"other driver's path", {"scan-winUsb;Scan X;\\\\?\\usb#vid_2e8a&pid_7701#6&1#{guid}"}, {"Scan X R7700"}, {}},
        {"an unknown kind leaves its row empty", {"net;a.M1.x;10.0.0.1", "linuxUsb;lp;/dev/usb/lp0", "net;a.M2.x;10.0.0.2"},
         {"M1 10.0.0.1", "", "M2 10.0.0.2"}, {}},
        {"repeats go, same address stays", {"net;a.M1.x;10.0.0.1", "net;a.M1.x;10.0.0.1", "net;b.M2.y;10.0.0.1"},
         {"M1 10.0.0.1", "M2 10.0.0.1"}, {"net;a.M1.x;10.0.0.1", "net;b.M2.y;10.0.0.1"}},
        {"nothing", {}, {}, {}},
    };
    for (const auto &c : cases) {
        listDevice window;
        QVector<QString> records = c.records;
        // The records are passed by non-const reference, so removed repeats disappear from the
        // caller's list too.
        ASSERT_TRUE(window.getDevicesToShow(records, kUsbModels)) << c.what;
        EXPECT_EQ(L::rows(window), c.rows) << c.what;
        // An empty kept list means the records are expected back unchanged.
        const QVector<QString> kept = c.kept.isEmpty() ? c.records : c.kept;
        EXPECT_EQ(records, kept) << c.what << ": repeats leave the caller's list too";
        EXPECT_EQ(L::records(window), kept) << c.what;
        // The first row is made current after a fill; with no rows the current row is -1.
        EXPECT_EQ(L::table(window)->currentIndex().row(), c.rows.isEmpty() ? -1 : 0) << c.what;
    }
}

TEST_F(ListDevice, ARecordLackingAFieldFailsTheFill)
{
    // Each list has a record missing a piece the fill needs: a network record with only two parts,
    // a USB id with no '&', a path with no '#' or with no '&' after it, and a bare kind.
    const QVector<QString> broken[] = {
        {"net;a.M1.x;10.0.0.1", "net;a.M2.x"},
        {"linuxUsbScan;linuxUsbScan;2e8a7701"},
        {"scan-winUsb;Scan X;no-hash-here"},
        {"scan-winUsb;Scan X;a#no-amp"},
        {"linuxUsb"},
    };
    for (const QVector<QString> &records : broken) {
        listDevice window;
        QVector<QString> input = records;
        EXPECT_FALSE(window.getDevicesToShow(input, kUsbModels)) << records.last().toStdString();
        // A failed fill stores none of the records, not even the good one before the broken one.
        EXPECT_TRUE(L::records(window).isEmpty());
    }
}

TEST_F(ListDevice, ChooseSendsTheCurrentRowOrTheFirst)
{
    listDevice window;
    QSignalSpy chosen(&window, &listDevice::sendSelectDevice);
    QVector<QString> records{"net;a.M1.x;10.0.0.1", "linuxUsb;lp;/dev/usb/lp0", "net;a.M3.x;10.0.0.3"};
    ASSERT_TRUE(window.getDevicesToShow(records, kUsbModels));
    window.show();

    // Not clicked: the current row, row 0 after a fill, gives both.
    L::button(window, "btnChoose")->click();
    ASSERT_EQ(chosen.size(), 1);
    // Each choice carries two values: the full record and the text of its row.
    EXPECT_EQ(chosen.at(0), (QVariantList{"net;a.M1.x;10.0.0.1", "M1 10.0.0.1"}));
    EXPECT_TRUE(window.isHidden());

    // Moved by the keyboard, never clicked: still one row for both.
    window.show();
    // Moving the current index without a click stands for keyboard navigation.
    L::table(window)->setCurrentIndex(L::table(window)->model()->index(2, 0));
    L::button(window, "btnChoose")->click();
    EXPECT_EQ(chosen.at(1), (QVariantList{"net;a.M3.x;10.0.0.3", "M3 10.0.0.3"}));

    // Cleared rows: nothing to choose, silently.
    window.show();
    L::button(window, "btnClearDevice")->click();
    EXPECT_TRUE(L::rows(window).isEmpty());
    L::button(window, "btnChoose")->click();
    // With the rows cleared, Choose sends nothing, shows no box and leaves the window open.
    EXPECT_EQ(chosen.size(), 2);
    EXPECT_TRUE(window.isVisible());
}

TEST_F(ListDevice, ChooseWithNothingEverListedAsksForAnAddress)
{
    listDevice window;
    window.show();
    // Started before the click, because the click only returns once the box it opens has been
    // answered.
    WindowDriver driver(acceptMessageBox);
    QSignalSpy chosen(&window, &listDevice::sendSelectDevice);
    L::button(window, "btnChoose")->click(); // returns once the box is answered
    EXPECT_EQ(driver.seen, QStringList{QStringLiteral("warn|please manual add net device")});
    EXPECT_TRUE(chosen.isEmpty());
}

TEST_F(ListDevice, AddingAnAddressByHand)
{
    // Only these three addresses answer the fake ping.
    FakePing ping(QStringLiteral("127.0.0.4,127.0.0.6,127.0.0.9"));
    ASSERT_TRUE(ping.isValid());
    const QString existing = QStringLiteral("net;a.M1.x;127.0.0.12");
    const struct
    {
        const char *what;
        int recordsBefore; // existing plus fillers
        QStringList typed;
        QString box;         // "" when none
        QStringList pings;
        QString addedRecord; // "" when nothing added
    } cases[] = {
        {"illegal part", 1, {"127", "0", "0", "256"}, "warn|ip is illegal Please re-enter the printer IP", {}, ""},
        {"three parts", 1, {"127", "0", "0", ""}, "warn|ip is illegal Please re-enter the printer IP", {}, ""},
        {"exists", 2, {"127", "0", "0", "6"}, "warn|127.0.0.6 The device already exists and does not need to be added",
         {}, ""},
        {"exists, typed with zeros", 2, {"127", "000", "0", "06"},
         "warn|127.0.0.6 The device already exists and does not need to be added", {}, ""},
        {"unreachable", 1, {"127", "0", "0", "7"}, "warn|127.0.0.7 Network not working, please check the network",
         {"-c 2 127.0.0.7"}, ""},
        {"too many", 31, {"127", "0", "0", "4"}, "warn|device too much", {"-c 2 127.0.0.4"}, ""},
        {"prefix of a known address is new", 1, {"127", "0", "0", "1"},
         "warn|127.0.0.1 Network not working, please check the network", {"-c 2 127.0.0.1"}, ""},
        {"thirtieth admits one more", 30, {"127", "0", "0", "4"}, "", {"-c 2 127.0.0.4"}, "net;XXX.BZQ-XXX.XXX;127.0.0.4"},
        {"added, normalised", 1, {"127", "00", "000", "009"}, "", {"-c 2 127.0.0.9"},
         "net;XXX.BZQ-XXX.XXX;127.0.0.9"},
    };
    int pingsBefore = 0;
    for (const auto &c : cases) {
        listDevice window;
        QVector<QString> records{existing};
        for (int i = 1; i < c.recordsBefore; ++i)
            records << QStringLiteral("net;f.F%1.x;127.0.0.%2").arg(i).arg(i == 1 ? 6 : 100 + i);
        ASSERT_TRUE(window.getDevicesToShow(records, kUsbModels));
        window.show();
        QSignalSpy shown(&window, &listDevice::sendShowDevices);
        WindowDriver driver(acceptMessageBox);
        typeAddress(c.typed);
        // The click is posted so that the test reaches waitUntil, and the driver keeps polling
        // while the click blocks.
        QTimer::singleShot(0, [&] { L::button(window, "btnNewIp")->click(); });
        if (c.box.isEmpty()) {
            ASSERT_TRUE(waitUntil([&] { return shown.size() == 1; }, 10000)) << c.what;
            const QVector<QString> expected = records + QVector<QString>{c.addedRecord};
            EXPECT_EQ(L::records(window), expected) << c.what;
            EXPECT_EQ(shown.at(0).at(0).value<QVector<QString>>(), expected) << c.what;
            // The new row shows the record itself, at the row of its index.
            EXPECT_EQ(L::rows(window).value(records.size()), c.addedRecord) << c.what;
            EXPECT_TRUE(driver.seen.isEmpty()) << c.what;
        } else {
            ASSERT_TRUE(waitUntil([&] { return !driver.seen.isEmpty(); }, 10000)) << c.what;
            EXPECT_EQ(driver.seen, QStringList{c.box}) << c.what;
            EXPECT_EQ(L::records(window), records) << c.what;
            EXPECT_TRUE(shown.isEmpty()) << c.what;
        }
        // One fake ping serves every case, so its log grows across them; only the calls made since
        // the previous case are compared.
        EXPECT_EQ(ping.calls().mid(pingsBefore), c.pings) << c.what;
        pingsBefore = ping.calls().size();
    }
}

TEST_F(ListDevice, ClearedRecordsStillCountAsKnown)
{
    FakePing ping(QStringLiteral("127.0.0.5,127.0.0.8"));
    listDevice window;
    QVector<QString> records{"net;a.M1.x;127.0.0.5", "net;a.M2.x;127.0.0.6", "net;a.M3.x;127.0.0.7"};
    ASSERT_TRUE(window.getDevicesToShow(records, kUsbModels));
    window.show();
    L::button(window, "btnClearDevice")->click();
    // Clearing empties the row texts but keeps all three records.
    EXPECT_EQ(L::records(window).size(), 3);

    WindowDriver driver(acceptMessageBox);
    typeAddress({"127", "0", "0", "8"});
    L::button(window, "btnNewIp")->click();
    // The three cleared rows remain as rows with no text, and the new record takes the fourth.
    EXPECT_EQ(L::rows(window), (QStringList{"", "", "", "net;XXX.BZQ-XXX.XXX;127.0.0.8"}));
    typeAddress({"127", "0", "0", "5"});
    QTimer::singleShot(0, [&] { L::button(window, "btnNewIp")->click(); });
    ASSERT_TRUE(waitUntil([&] { return !driver.seen.isEmpty(); }, 5000));
    EXPECT_EQ(driver.seen.first(), QStringLiteral("warn|127.0.0.5 The device already exists and does not need to be added"));
}

TEST_F(ListDevice, ThePingLeavesTheWindowAliveButIgnoresCommands)
{
    // Each ping takes 800 ms.
    FakePing ping(QStringLiteral("127.0.0.8"), 800);
    listDevice window;
    QVector<QString> records{"net;a.M1.x;127.0.0.5"};
    ASSERT_TRUE(window.getDevicesToShow(records, kUsbModels));
    window.show();
    QSignalSpy chosen(&window, &listDevice::sendSelectDevice);

    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(20);
    bool clickedDuringPing = false;
    // Fires 200 ms into the ping. The window reports that it is waiting, and both clicks must have
    // no effect.
    QTimer::singleShot(200, [&] {
        clickedDuringPing = window.isWaiting();
        L::button(window, "btnClearDevice")->click();
        L::button(window, "btnChoose")->click();
    });
    typeAddress({"127", "0", "0", "8"});
    // The test's ticker still fires during the call, so more than 10 ticks at 20 ms show that the
    // event loop kept running through the 800 ms ping.
    L::button(window, "btnNewIp")->click(); // returns once the ping has ended
    ticker.stop();

    EXPECT_TRUE(clickedDuringPing);
    EXPECT_GT(ticks, 10) << "the event loop ran during the ping";
    EXPECT_TRUE(chosen.isEmpty());
    // The ignored Clear leaves the old row, and the new record is added after it.
    EXPECT_EQ(L::rows(window), (QStringList{"M1 127.0.0.5", "net;XXX.BZQ-XXX.XXX;127.0.0.8"}));
}

TEST_F(ListDevice, QuitAndACloseRequestBothSayCloseUiAndOnlyHide)
{
    for (const bool byButton : {true, false}) {
        QPointer<listDevice> window = new listDevice;
        window->show();
        QSignalSpy quit(window.data(), &listDevice::closeUi);
        if (byButton)
            L::button(*window, "btnQuit")->click();
        else
            window->close();
        EXPECT_EQ(quit.size(), 1) << byButton;
        EXPECT_TRUE(window->isHidden());
        // Flushing deferred deletes means any deleteLater on the window would have run by now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(window.isNull()) << "closing does not delete";
        // Deleted by hand, because closing only hides the window.
        delete window;
    }
}

TEST_F(ListDevice, ClearingTheHistoryEmptiesTheThreeEntries)
{
    TestFolders folders;
    const QString path = folders.app() + QStringLiteral("/kivScanConfig.ini");
    // The history is three device entries plus a device type.
    ASSERT_TRUE(writeFile(path, "[Devices]\ndeviceType=AUTOFIND\ndevice1=M1&10.0.0.1\ndevice2=M2&10.0.0.2\n"
                                "device3=M3&10.0.0.3\n"));
    wekCommon::setCfgFilePath(path);
    // A saved manual device, which Clear Last Device must also forget.
    wekCommon::saveManualDevice(QStringLiteral("net;Quelmar.M1.xxx;10.0.0.1"));
    listDevice window;
    QVector<QString> records{"net;a.M1.x;10.0.0.1"};
    ASSERT_TRUE(window.getDevicesToShow(records, kUsbModels));
    L::button(window, "btnClearLastDevice")->click();

    QSettings ini(path, QSettings::IniFormat);
    for (const char *key : {"Devices/device1", "Devices/device2", "Devices/device3"})
        EXPECT_EQ(ini.value(QString::fromLatin1(key)).toString(), QString()) << key;
    // Only the three device entries are emptied; deviceType keeps its value.
    EXPECT_EQ(ini.value(QStringLiteral("Devices/deviceType")).toString(), QStringLiteral("AUTOFIND"));
    EXPECT_TRUE(wekCommon::getManualDevices().isEmpty());
    // The visible rows are not touched.
    EXPECT_EQ(L::rows(window), QStringList{"M1 10.0.0.1"});
}

TEST_F(ListDevice, TextsFollowTheLanguageTagExactly)
{
    const struct
    {
        const char *tag;
        const char *tip;
        const char *choose;
    } cases[] = {
        {"english", "please manual add net device", "Choose (first device by default)"},
        {"russian", "Добавьте сетевое устройство вручную", "Выбрать (по умолчанию первое)"},
        {"English", "请先手动添加网络设备", "选定(默认第一个设备)"},
    };
    for (const auto &c : cases) {
        wekCommon::setLanguageShow(QString::fromLatin1(c.tag));
        listDevice window;
        EXPECT_EQ(L::texts(window).strManualAddTip, QString::fromUtf8(c.tip)) << c.tag;
        EXPECT_EQ(L::button(window, "btnChoose")->text(), QString::fromUtf8(c.choose)) << c.tag;
        // The version label is the same in every language.
        EXPECT_EQ(window.findChild<QLabel *>(QStringLiteral("laVersion"))->text(),
                  QStringLiteral("Scanner version:V6.1.73"));
    }
}

TEST_F(ListDevice, SkinsAndThePlainStyle)
{
    const struct
    {
        int skin;
        const char *uiQss;
        bool titleHover;
        const char *panelMarker;
    } cases[] = {
        {0, "yes", true, "#wi{background:#F0F2F4"},
        {1, "yes", true, "listDeviceUi.png"},
        {2, "yes", false, "#wi{background:#F0F2F4"},
    };
    for (const auto &c : cases) {
        wekCommon::setUiSkinType(c.skin);
        wekCommon::setUiQss(QString::fromLatin1(c.uiQss));
        listDevice window;
        const QString sheet = window.styleSheet();
        EXPECT_TRUE(sheet.contains(QLatin1String(c.panelMarker))) << c.skin;
        EXPECT_EQ(sheet.contains(QLatin1String("#btnMin:hover")), c.titleHover) << c.skin;
        EXPECT_TRUE(sheet.contains(QLatin1String("#btnFindDevice:disabled"))) << c.skin;
    }
    // With styles off, the window has no sheet at all, and the table gets its own white sheet.
    wekCommon::setUiSkinType(5);
    wekCommon::setUiQss(QStringLiteral("No"));
    listDevice plain;
    EXPECT_TRUE(plain.styleSheet().isEmpty());
    EXPECT_TRUE(L::table(plain)->styleSheet().startsWith(QLatin1String("QTableView{background-color:rgb(255, 255, 255);")));
}

TEST_F(ListDevice, SizeFollowsTheDpiBands)
{
    const struct
    {
        double dpi;
        double factor;
    } cases[] = {{96, 96.0 / 90}, {105, 105.0 / 90}, {106, 106.0 / 125}, {120, 0.96}, {140, 140.0 / 135},
                 {170, 170.0 / 155}, {200, 200.0 / 175}, {240, 240.0 / 210}};
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(listDevice::dpiFactor(c.dpi), c.factor) << c.dpi;

    listDevice window;
    const double factor = listDevice::dpiFactor(QGuiApplication::screens().first()->logicalDotsPerInch());
    // A base size of 493×638 is scaled by the factor of the first screen's DPI and truncated to
    // whole pixels.
    EXPECT_EQ(window.size(), QSize(int(493 * factor), int(638 * factor)));
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
}

TEST_F(ListDevice, TheAddressEntryOutlivesTheWindow)
{
    IPAddress *entry = IPAddress::getInstance();
    {
        listDevice window;
        // Each window places the shared entry inside itself.
        EXPECT_TRUE(window.isAncestorOf(entry));
    }
    // The destroyed window gave the entry back without a parent instead of deleting it, so a later
    // window can take the same object.
    EXPECT_EQ(entry->parentWidget(), nullptr);
    EXPECT_EQ(IPAddress::getInstance(), entry);
    listDevice again;
    EXPECT_TRUE(again.isAncestorOf(entry));
}
