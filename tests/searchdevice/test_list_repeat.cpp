// The device list window's repeated search against the simulated discovery
// responder, with the fake USB backend and the fake ping.
#include "listDeviceTestAccess.h"
#include "searchTestSupport.h"

#include "common/wekcommon.h"
#include "discoveryResponders.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSignalSpy>

using kivsim::SimDiscovery;
using kivsim::SimDiscoveryReply;

namespace {

using L = listDeviceTestAccess;

SimDiscovery *responder = nullptr;

const QByteArray kIni = "[Devices]\ndevice1=M7&127.0.0.7\n"
                        "[BroadCast]\nQueryRequest=KIVSCAN_QUERY\nQueryReponsePre=Quelmar%\n"
                        "[LinuxUsb]\nVid=2E8A\nPids=7701&R7700%\n";

class ListRepeat : public RespondersTest<1>
{
protected:
    void SetUp() override
    {
        RespondersTest::SetUp();
        responder = DiscoveryResponders::at(0);
        ASSERT_TRUE(folders.isValid() && ping.isValid());
        const QString path = folders.app() + QStringLiteral("/kivScanConfig.ini");
        ASSERT_TRUE(writeFile(path, kIni));
        wekCommon::setCfgFilePath(path);
        wekCommon::setLanguageShow(QStringLiteral("english"));
        // What the window showed before the click.
        QVector<QString> before{"net;old.M0.x;127.0.0.50"};
        ASSERT_TRUE(window.getDevicesToShow(before, {}));
        window.show();
    }

    QPushButton *findButton() { return L::button(window, "btnFindDevice"); }

    bool waitForSearchEnd(int timeoutMs = 15000)
    {
        return waitUntil([this] { return findButton()->isEnabled(); }, timeoutMs);
    }

    TestFolders folders;
    FakePing ping{QStringLiteral("127.0.0.7"), 200};
    FakeUsbBackend usb{QStringLiteral("2e8a&7701")};
    listDevice window;
};

} // namespace

TEST_F(ListRepeat, TheButtonWaitsForTheNewList)
{
    responder->setReplies({SimDiscoveryReply::of(QStringLiteral("127.0.0.2"), "Quelmar.M1.A1", 200)});
    WindowDriver driver(acceptMessageBox);
    findButton()->click();
    // Disabled at once, the old rows gone.
    EXPECT_FALSE(findButton()->isEnabled());
    EXPECT_TRUE(L::rows(window).isEmpty());
    ASSERT_TRUE(waitForSearchEnd());
    EXPECT_EQ(L::rows(window), (QStringList{"linuxUsbScan R7700", "M1 127.0.0.2", "M7 127.0.0.7"}));
    EXPECT_EQ(L::records(window), (QVector<QString>{"linuxUsbScan;linuxUsbScan;2e8a&7701", "net;Quelmar.M1.A1;127.0.0.2",
                                                     "net;Quelmar.M7.xxx;127.0.0.7"}));
    EXPECT_EQ(usb.clientsMade(), 1);
    EXPECT_EQ(responder->probes().size(), 1);
    EXPECT_TRUE(driver.seen.isEmpty());
}

TEST_F(ListRepeat, NothingFoundLeavesAnEmptyTableAndNoBox)
{
    usb.setDevice(QString());
    ASSERT_TRUE(writeFile(wekCommon::getCfgFilePath(), QByteArray(kIni).replace("device1=M7&127.0.0.7\n", "")));
    WindowDriver driver(acceptMessageBox);
    QElapsedTimer clock;
    clock.start();
    findButton()->click();
    ASSERT_TRUE(waitForSearchEnd());
    EXPECT_GE(clock.elapsed(), 2500) << "the 3000 ms window ended it";
    EXPECT_TRUE(L::rows(window).isEmpty());
    EXPECT_TRUE(driver.seen.isEmpty());
}

TEST_F(ListRepeat, AQuitDuringTheEndStepLetsItFinish)
{
    // The remembered device's ping keeps the end step waiting 1 s.
    FakePing slow(QStringLiteral("127.0.0.7"), 1000);
    QSignalSpy quit(&window, &listDevice::closeUi);
    bool quitWhileWaiting = false;
    WindowDriver driver([&](QWidget *w) {
        if (w != &window || !window.isWaiting() || quitWhileWaiting)
            return false;
        quitWhileWaiting = true;
        L::button(window, "btnQuit")->click();
        return true;
    });
    findButton()->click();
    ASSERT_TRUE(waitForSearchEnd());
    EXPECT_TRUE(quitWhileWaiting);
    EXPECT_EQ(quit.size(), 1);
    EXPECT_TRUE(window.isHidden());
    EXPECT_FALSE(window.isWaiting());
    // The end step still finished its list behind the hidden window.
    EXPECT_EQ(L::rows(window), (QStringList{"linuxUsbScan R7700", "M7 127.0.0.7"}));
}

TEST_F(ListRepeat, ASearchRestartedDuringAnOldPauseRunsItsFullCourse)
{
    // A reply shortly before the 3000 ms timer: the timer ends the search
    // while the reader pauses, and the button is clicked again at once.
    usb.setDevice(QString());
    ASSERT_TRUE(writeFile(wekCommon::getCfgFilePath(), QByteArray(kIni).replace("device1=M7&127.0.0.7\n", "")));
    responder->setReplies({SimDiscoveryReply::of(QStringLiteral("127.0.0.2"), "Quelmar.M1.A1", 2800)});
    findButton()->click();
    ASSERT_TRUE(waitForSearchEnd());
    responder->setReplies({});
    QElapsedTimer second;
    second.start();
    findButton()->click();
    ASSERT_TRUE(waitForSearchEnd());
    // The old pass, resuming in the new search, neither reads nor ends it:
    // the new search lasts its 3000 ms and finds nothing.
    EXPECT_GE(second.elapsed(), 2500);
    EXPECT_TRUE(L::rows(window).isEmpty());
}
