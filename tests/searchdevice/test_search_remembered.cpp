// The remembered devices of the start-up search, checked on the global thread
// pool with a fake ping first on PATH.
#include "searchDeviceTestAccess.h"
#include "searchTestSupport.h"

#include "common/poolWait.h"
#include "common/wekcommon.h"
#include "searchDevice/rememberedDevices.h"

#include <gtest/gtest.h>


namespace {

using A = searchDeviceTestAccess;

QString writeRemembered(const TestFolders &folders, const QByteArray &devices)
{
    // The file only has the [Devices] section. The caller gives the remembered entries, and the
    // function returns the path to use as the config file.
    const QString path = folders.app() + QStringLiteral("/kivScanConfig.ini");
    writeFile(path, "[Devices]\n" + devices);
    return path;
}

void runCheck(searchDevice &search)
{
    // The search's done flag is handed over with the job, so the check runs on the global pool and
    // the test goes on only after it has finished.
    poolWait::run(A::lastDevicesChecked(search), [&search] { search.checkLastDevices(); });
}

} // namespace

TEST(SearchRemembered, AnsweringUnfoundEntriesAreAddedAfterOnePing)
{
    TestFolders folders;
    FakePing ping(QStringLiteral("127.0.0.5"));
    ASSERT_TRUE(folders.isValid() && ping.isValid());
    // Only device1 answers the fake ping. device2's address already has a found record, and
    // device3 has no '&', so neither is pinged. clearManualDevice empties the manual list first,
    // so it ends up holding only the added record.
    wekCommon::setCfgFilePath(writeRemembered(folders, "device1=M1&127.0.0.5\ndevice2=M2&127.0.0.2\ndevice3=bad\n"));
    wekCommon::clearManualDevice();
    searchDevice search;
    const QString recorded = QStringLiteral("net;Quelmar.M2.a;127.0.0.2");
    A::found(search) = {recorded};
    A::net(search) = {recorded};

    runCheck(search);
    const QString added = QStringLiteral("net;Quelmar.M1.xxx;127.0.0.5");
    EXPECT_EQ(A::found(search), (QVector<QString>{recorded, added}));
    EXPECT_EQ(A::net(search), (QVector<QString>{recorded, added}));
    EXPECT_EQ(ping.calls(), QStringList{QStringLiteral("-c 2 127.0.0.5")});
    EXPECT_EQ(wekCommon::getManualDevices(), QVector<QString>{added});
}

TEST(SearchRemembered, WhichEntriesArePingedAndAdded)
{
    const QString usb = QStringLiteral("linuxUsbScan;linuxUsbScan;1a2b&0c3d");
    const QString added = QStringLiteral("net;Quelmar.M1.xxx;127.0.0.5");
    const struct
    {
        const char *what;
        QByteArray devices;
        QVector<QString> foundBefore;
        QStringList pings;
        QVector<QString> foundAfter;
    } cases[] = {
        {"an option as address", "device1=M&-f\n", {usb}, {}, {usb}},
        {"a host name", "device1=M&localhost\n", {usb}, {}, {usb}},
        {"no answer", "device1=M3&127.0.0.9\n", {usb}, {"-c 2 127.0.0.9"}, {usb}},
        {"maker already in the model", "device1=Quelmar.M1&127.0.0.5\n", {usb}, {"-c 2 127.0.0.5"}, {usb, added}},
        {"same address twice", "device1=M1&127.0.0.5\ndevice2=M9&127.0.0.5\n", {usb}, {"-c 2 127.0.0.5"}, {usb, added}},
        {"found under another name", "device1=M1&127.0.0.5\n", {"NeT;Other.Z.q;127.0.0.5"}, {},
         {"NeT;Other.Z.q;127.0.0.5"}},
        {"only network records count", "device1=M1&127.0.0.5\n", {"linuxUsb;linuxUsbScan;127.0.0.5"},
         {"-c 2 127.0.0.5"}, {"linuxUsb;linuxUsbScan;127.0.0.5", added}},
        {"extra fields of an entry", "device1=M1&127.0.0.5&more\n", {}, {"-c 2 127.0.0.5"}, {added}},
        {"leading zeros read as decimal", "device1=M1&127.000.000.005\n", {usb}, {"-c 2 127.0.0.5"}, {usb, added}},
        {"leading zeros of a found address", "device1=M1&127.0.0.005\n", {"net;Other.Z.q;127.0.0.5"}, {},
         {"net;Other.Z.q;127.0.0.5"}},
    };
    for (const auto &c : cases) {
        TestFolders folders;
        FakePing ping(QStringLiteral("127.0.0.5"));
        ASSERT_TRUE(folders.isValid() && ping.isValid());
        wekCommon::setCfgFilePath(writeRemembered(folders, c.devices));
        searchDevice search;
        A::found(search) = c.foundBefore;

        runCheck(search);
        EXPECT_EQ(ping.calls(), c.pings) << c.what;
        EXPECT_EQ(A::found(search), c.foundAfter) << c.what;
    }
}

TEST(SearchRemembered, MissingFileStillSetsTheFlag)
{
    TestFolders folders;
    FakePing ping(QStringLiteral("127.0.0.5"));
    ASSERT_TRUE(folders.isValid() && ping.isValid());
    wekCommon::setCfgFilePath(folders.app() + QStringLiteral("/gone.ini"));
    searchDevice search;
    // The flag is cleared first, so the check below shows that the call itself sets it even when
    // the file is missing.
    A::lastDevicesChecked(search) = false;
    search.checkLastDevices();
    EXPECT_TRUE(A::lastDevicesChecked(search).load());
    EXPECT_TRUE(A::found(search).isEmpty());
    EXPECT_TRUE(ping.calls().isEmpty());
}

TEST(SearchRemembered, DeviceListCopyFillsItsOneList)
{
    TestFolders folders;
    FakePing ping(QStringLiteral("127.0.0.5"));
    ASSERT_TRUE(folders.isValid() && ping.isValid());
    wekCommon::setCfgFilePath(writeRemembered(folders, "device1=M1&127.0.0.5\n"));
    QVector<QString> found;
    std::atomic<bool> done{false};
    // The device-list copy fills only the one list it is given. The second list is null, and the
    // done flag is still set when the call returns.
    rememberedDevices::checkAll(rememberedDevices::kDeviceList, found, nullptr, done);
    EXPECT_TRUE(done.load());
    EXPECT_EQ(found, QVector<QString>{QStringLiteral("net;Quelmar.M1.xxx;127.0.0.5")});
}
