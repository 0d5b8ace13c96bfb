// The USB probes of the start-up search: a fake client backend for the found
// path, the library's libusb client for the no-device path, and the lookup of
// the other operating system's driver, which finds and writes nothing here.
#include "searchDeviceTestAccess.h"
#include "searchTestSupport.h"

#include "common/kivCommonDef.h"
#include "searchDevice/usbProbe.h"

#include <gtest/gtest.h>

namespace {

using A = searchDeviceTestAccess;

class SearchUsb : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every probe now builds its clients on the shared FakeUsb, and each client is given the
        // "no" option.
        usbProbe::setClientMaker(fakeUsbMaker(usb));
        A::clientOptions(search) = QStringList{QStringLiteral("no")};
    }
    // An empty maker puts the library's own client back for the tests that follow.
    void TearDown() override { usbProbe::setClientMaker({}); }

    FakeUsb usb;
    searchDevice search;
    // A record found earlier, kept to show that probes append to the list rather than replace it.
    const QString earlier = QStringLiteral("net;Quelmar.M1.a;127.0.0.2");
};

} // namespace

TEST_F(SearchUsb, EmptyIdsMakeNoClient)
{
    const struct
    {
        const char *vids;
        const char *pids;
    } cases[] = {{"", "0c3d%"}, {"1A2B", ""}};
    // An empty vendor or product list makes the probe give up before creating any client.
    for (const auto &c : cases) {
        A::vids(search) = c.vids;
        A::pids(search) = c.pids;
        A::found(search) = {earlier};
        search.findLinuxUsbByLibusb();
        EXPECT_TRUE(usb.names.isEmpty()) << c.vids << "/" << c.pids;
        EXPECT_EQ(A::found(search), QVector<QString>{earlier});
    }
}

TEST_F(SearchUsb, FoundDeviceGivesItsRecordAndIsReleased)
{
    A::vids(search) = QStringLiteral("1A2B");
    A::pids(search) = QStringLiteral("0c3d%0e4f%");
    A::found(search) = {earlier};
    // The client opens under the stored ids as given. The record lowercases the vendor and keeps
    // only the first product, so "1A2B" with "0c3d%0e4f%" gives "1a2b&0c3d".
    usb.openable = QStringList{QStringLiteral("1A2B&0c3d%0e4f%")};

    search.findLinuxUsbByLibusb();
    const QString record = QStringLiteral("linuxUsbScan;linuxUsbScan;1a2b&0c3d");
    EXPECT_EQ(A::found(search), (QVector<QString>{earlier, record}));
    EXPECT_EQ(usb.names, QStringList{QStringLiteral("1A2B&0c3d%0e4f%")});
    EXPECT_EQ(usb.options, QList<QStringList>{{QStringLiteral("no")}});
    // The client is disconnected and destroyed exactly once after a successful probe.
    EXPECT_EQ(usb.disconnects, 1);
    EXPECT_EQ(usb.destroyed, 1);

    // A second probe without emptying the list appends an equal record.
    search.findLinuxUsbByLibusb();
    EXPECT_EQ(A::found(search), (QVector<QString>{earlier, record, record}));
}

TEST_F(SearchUsb, NoDeviceLeavesTheListAndStillReleasesTheClient)
{
    A::vids(search) = QStringLiteral("1A2B");
    A::pids(search) = QStringLiteral("0c3d%");
    A::found(search) = {earlier};
    // Nothing is openable, so no record is added, but the client is still disconnected and
    // destroyed.
    search.findLinuxUsbByLibusb();
    EXPECT_EQ(A::found(search), QVector<QString>{earlier});
    EXPECT_EQ(usb.disconnects, 1);
    EXPECT_EQ(usb.destroyed, 1);
}

TEST_F(SearchUsb, PrinterNodesLp0ThenLp1)
{
    const struct
    {
        const char *what;
        QStringList openable;
        QStringList tried;
        QVector<QString> found;
    } cases[] = {
        {"lp0 opens", {"/dev/usb/lp0", "/dev/usb/lp1"}, {"/dev/usb/lp0"}, {"linuxUsb;linuxUsbScan;/dev/usb/lp0"}},
        {"only lp1 opens", {"/dev/usb/lp1"}, {"/dev/usb/lp0", "/dev/usb/lp1"}, {"linuxUsb;linuxUsbScan;/dev/usb/lp1"}},
        {"neither opens", {}, {"/dev/usb/lp0", "/dev/usb/lp1"}, {}},
    };
    // Each case starts from a fresh FakeUsb and an empty list. lp0 is tried first and the probe
    // stops at the first node that opens. Each node tried gets its own client, which is
    // disconnected and destroyed.
    for (const auto &c : cases) {
        usb = FakeUsb();
        usb.openable = c.openable;
        A::found(search).clear();
        search.findLinuxUsb();
        EXPECT_EQ(usb.names, c.tried) << c.what;
        EXPECT_EQ(usb.disconnects, c.tried.size()) << c.what;
        EXPECT_EQ(usb.destroyed, c.tried.size()) << c.what;
        EXPECT_EQ(A::found(search), c.found) << c.what;
    }
}

TEST(SearchUsbLibrary, NoMatchingDeviceLeavesTheListUnchanged)
{
    TestFolders folders;
    ASSERT_TRUE(folders.isValid());
    searchDevice search;
    A::vids(search) = QStringLiteral("1A2B");
    A::pids(search) = QStringLiteral("0c3d%");
    A::clientOptions(search) = QStringList{QStringLiteral("no")};
    const QString earlier = QStringLiteral("net;Quelmar.M1.a;127.0.0.2");
    A::found(search) = {earlier};
    // No client maker is installed here, so this runs the library's libusb client. It expects that
    // no device with these ids is present.
    search.findLinuxUsbByLibusb();
    EXPECT_EQ(A::found(search), QVector<QString>{earlier});
}

TEST(SearchWinUsb, StandInFindsAndWritesNothing)
{
    TestFolders folders;
    ASSERT_TRUE(folders.isValid());
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    // HOME and the config folder point into the temporary tree, so any settings the calls wrote
    // would show up in treeOf.
    qputenv("HOME", QFile::encodeName(folders.root()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folders.root() + QStringLiteral("/.config")));
    const QStringList before = treeOf(folders.root());

    searchDevice search;
    const QString earlier = QStringLiteral("net;Quelmar.M1.a;127.0.0.2");
    A::found(search) = {earlier};
    search.findWinUsb();
    search.findWinUsbComn();
    search.findWinUsbHandleDeviceByGuid();
    // regWinUsb reports success even though nothing is written, as the unchanged tree below shows.
    EXPECT_TRUE(search.regWinUsb({winUsbRegPath + QStringLiteral("\\VID_2E8A&PID_7701")}));

    EXPECT_EQ(A::found(search), QVector<QString>{earlier});
    EXPECT_EQ(treeOf(folders.root()), before);
    qputenv("HOME", oldHome);
    qputenv("XDG_CONFIG_HOME", oldConfig);
}
