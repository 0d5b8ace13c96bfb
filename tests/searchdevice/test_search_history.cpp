// The choice made in the device list window: what it remembers in the main
// configuration file and what it publishes as the current device.
#include "searchDeviceTestAccess.h"
#include "searchTestSupport.h"

#include "common/wekcommon.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QSettings>

namespace {

using A = searchDeviceTestAccess;

// The three history slots Devices/device1 to device3, compared as a whole so a failure prints all
// three.
struct History
{
    QString device1, device2, device3;
    bool operator==(const History &o) const
    {
        return device1 == o.device1 && device2 == o.device2 && device3 == o.device3;
    }
};

// Lets gtest print both histories when an EXPECT_EQ on History fails.
std::ostream &operator<<(std::ostream &out, const History &h)
{
    return out << "[" << h.device1.toStdString() << " | " << h.device2.toStdString() << " | "
               << h.device3.toStdString() << "]";
}

// A missing key reads as an empty string, so an absent slot compares equal to "".
History readHistory(const QString &path)
{
    QSettings ini(path, QSettings::IniFormat);
    return {ini.value(QStringLiteral("Devices/device1")).toString(),
            ini.value(QStringLiteral("Devices/device2")).toString(),
            ini.value(QStringLiteral("Devices/device3")).toString()};
}

// Writes the three values unquoted under [Devices]; empty values give empty keys.
QByteArray historyIni(const History &h)
{
    return QStringLiteral("[Devices]\ndevice1=%1\ndevice2=%2\ndevice3=%3\n")
        .arg(h.device1, h.device2, h.device3)
        .toUtf8();
}

} // namespace

TEST(SearchHistory, FillThenShiftAndEqualEntriesOnly)
{
    const struct
    {
        const char *what;
        History before;
        QString value;
        History after;
    } cases[] = {
        {"empty history", {"", "", ""}, "M1&10.0.0.1", {"M1&10.0.0.1", "", ""}},
        {"second slot", {"M1&10.0.0.1", "", ""}, "M2&10.0.0.2", {"M1&10.0.0.1", "M2&10.0.0.2", ""}},
        {"full: shift down, third lost", {"M1&10.0.0.1", "M2&10.0.0.2", "M3&10.0.0.3"}, "M4&10.0.0.4",
         {"M4&10.0.0.4", "M1&10.0.0.1", "M2&10.0.0.2"}},
        {"two set, third empty: still a shift", {"M1&10.0.0.1", "M2&10.0.0.2", ""}, "M4&10.0.0.4",
         {"M4&10.0.0.4", "M1&10.0.0.1", "M2&10.0.0.2"}},
        {"already remembered", {"M1&10.0.0.1", "M2&10.0.0.2", "M3&10.0.0.3"}, "M2&10.0.0.2",
         {"M1&10.0.0.1", "M2&10.0.0.2", "M3&10.0.0.3"}},
        {"contained in an entry is not remembered", {"M1&10.0.0.12", "", ""}, "M1&10.0.0.1",
         {"M1&10.0.0.12", "M1&10.0.0.1", ""}},
        {"spans two entries", {"M1&10.0.0.1", "M2&10", ""}, "1M2&10", {"1M2&10", "M1&10.0.0.1", "M2&10"}},
    };
    for (const auto &c : cases) {
        TestFolders folders;
        const QString path = folders.app() + QStringLiteral("/kivScanConfig.ini");
        ASSERT_TRUE(writeFile(path, historyIni(c.before)));
        wekCommon::setCfgFilePath(path);
        searchDevice search;
        // The wake-up pair is set through the test access before writing, since writeCfgFile
        // writes it too.
        A::wakeUpMac(search) = QStringLiteral("A1");
        A::wakeUpIp(search) = QStringLiteral("10.0.0.9");
        // The Devices group with an empty key: the history rules choose the slot.
        search.writeCfgFile(QStringLiteral("Devices"), QString(), c.value);
        EXPECT_EQ(readHistory(path), c.after) << c.what;
        // The wake-up pair is written whatever the history says.
        QSettings ini(path, QSettings::IniFormat);
        EXPECT_EQ(ini.value(QStringLiteral("WakeUp/Mac")).toString(), QStringLiteral("A1")) << c.what;
        EXPECT_EQ(ini.value(QStringLiteral("WakeUp/Ip")).toString(), QStringLiteral("10.0.0.9")) << c.what;
    }
}

TEST(SearchHistory, MissingFileStoresNothingAndTheChoiceStillCounts)
{
    // No file is created beforehand; the choice must not create one.
    TestFolders folders;
    const QString path = folders.app() + QStringLiteral("/kivScanConfig.ini");
    wekCommon::setCfgFilePath(path);
    searchDevice search;
    search.getSelectDevice(QStringLiteral("net;Quelmar.M1.A1;10.0.0.1"), QStringLiteral("M1 10.0.0.1"));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(wekCommon::getDeviceInfo(), QStringLiteral("net;Quelmar.M1.A1;10.0.0.1"));
}

TEST(SearchHistory, WhatAChoicePublishesAndRemembers)
{
    // For "net;a.b.c.d;addr", the remembered model is the name without its first and last dot
    // parts ("b.c"), and the last part ("d") is the MAC. A USB row publishes the model from the
    // shown text after the space, e.g. "R7700", and remembers nothing. The placeholder hand-added
    // name sets the manual flag.
    const struct
    {
        const char *what;
        QString record;
        QString shown;
        QString deviceInfo; // published
        QString remembered; // device1 afterwards
        QString mac;
        bool manual;
    } cases[] = {
        {"network device", "net;Quelmar.M1.A1;10.0.0.1", "M1 10.0.0.1", "net;Quelmar.M1.A1;10.0.0.1",
         "M1&10.0.0.1", "A1", false},
        {"four-part name", "net;a.b.c.d;10.0.0.2", "c 10.0.0.2", "net;a.b.c.d;10.0.0.2", "b.c&10.0.0.2", "d", false},
        {"added by hand", "net;XXX.BZQ-XXX.XXX;10.0.0.3", "net;XXX.BZQ-XXX.XXX;10.0.0.3",
         "net;XXX.BZQ-XXX.XXX;10.0.0.3", "BZQ-XXX&10.0.0.3", "XXX", true},
        {"usb row", "linuxUsbScan;linuxUsbScan;2e8a&7701", "linuxUsbScan R7700", "linuxUsbScan;R7700;", "", "",
         false},
        {"usb row without model", "linuxUsbScan;linuxUsbScan;2e8a&7702", "linuxUsbScan ", "linuxUsbScan;;", "", "",
         false},
    };
    for (const auto &c : cases) {
        TestFolders folders;
        const QString path = folders.app() + QStringLiteral("/kivScanConfig.ini");
        // The file exists with an empty [Devices], so the history has somewhere to go.
        ASSERT_TRUE(writeFile(path, "[Devices]\n"));
        wekCommon::setCfgFilePath(path);
        // The manual flag is shared, so it is cleared for each case.
        wekCommon::setDeviceIsManual(false);
        searchDevice search;
        search.getSelectDevice(c.record, c.shown);
        EXPECT_EQ(wekCommon::getDeviceInfo(), c.deviceInfo) << c.what;
        EXPECT_EQ(wekCommon::getDeviceIsManual(), c.manual) << c.what;
        QSettings ini(path, QSettings::IniFormat);
        EXPECT_EQ(ini.value(QStringLiteral("Devices/device1")).toString(), c.remembered) << c.what;
        EXPECT_EQ(ini.value(QStringLiteral("WakeUp/Mac")).toString(), c.mac) << c.what;
    }
}
