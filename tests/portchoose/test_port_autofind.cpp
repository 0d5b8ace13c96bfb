// The connection-choice window's automatic search against the simulated
// device's discovery responder on loopback, with a fake USB backend.
#include "portTestSupport.h"

#include "discoveryResponders.h"

#include <gtest/gtest.h>

using kivsim::SimDiscovery;
using kivsim::SimDiscoveryReply;

namespace {

using A = formPortChooseTestAccess;

SimDiscovery *responder = nullptr;

// The fixture's one discovery responder, set in SetUp from DiscoveryResponders::at(0) and shared
// by the fixture and the tests through this file-scope pointer.
const char *const kBusyWidgets[] = {"cbUseAutoFind", "cbUseManualIp",     "cbUseUsb",
                                    "comAutoFindDevices", "btnOk",       "btnCacel",
                                    "btnManualIp",   "btnAutoFindUpdate", "btnUsbUpdate"};

// Returns false at the first disabled widget. Each widget is looked up by object name, so a
// renamed widget in the form breaks this lookup, not the search.
bool allBusyWidgetsEnabled(formPortChoose &w)
{
    for (const char *name : kBusyWidgets) {
        if (!widget<QWidget>(w, name)->isEnabled())
            return false;
    }
    return true;
}

// Copies the combo's texts in their order, so comparisons check the order as well as the content,
// for example a USB entry ahead of network entries.
QStringList entriesOf(formPortChoose &w)
{
    QStringList entries;
    auto *combo = widget<QComboBox>(w, "comAutoFindDevices");
    for (int i = 0; i < combo->count(); ++i)
        entries << combo->itemText(i);
    return entries;
}

// The box a search shows when it finds nothing. It names the power, network and USB hints
// together.
const QString kNothingFound = QStringLiteral(
    "warn|Scanner not connected Please check if the power is turned on, Please check if the network connection is "
    "normal, Please check if the USB cable is connected, ");

class PortAutoFind : public RespondersTest<1>
{
protected:
    // The base SetUp must run first so that DiscoveryResponders::at(0) exists. The window is made
    // after the responder and switched to the AUTOFIND choice before any test clicks.
    void SetUp() override
    {
        RespondersTest::SetUp();
        responder = DiscoveryResponders::at(0);
        window = setup.make();
        window->slotSetUiShow(QStringLiteral("AUTOFIND"));
        window->show();
    }
    // Clicks the refresh button and waits until the search has ended at
    // least `endSteps` times (each end step leaves busy mode).
    void search(int timeoutMs = 8000)
    {
        // The click enters busy mode at once, so busy is checked straight after it; then the
        // helper waits, up to timeoutMs (8000 ms by default), for busy mode to end.
        widget<QPushButton>(*window, "btnAutoFindUpdate")->click();
        EXPECT_TRUE(A::busy(*window));
        EXPECT_TRUE(waitUntil([this] { return !A::busy(*window); }, timeoutMs));
    }

    PortWindowSetup setup;
    std::unique_ptr<formPortChoose> window;
};

} // namespace

// The same device's reply is received more than once, yet the combo holds a single entry.
TEST_F(PortAutoFind, ARepeatedReplyGivesOneEntryAndCanBeConfirmed)
{
    responder->setReplies({SimDiscoveryReply::of(QStringLiteral("127.0.0.2"), "Quelmar.M1.A1", 0, 2)});
    search();
    EXPECT_EQ(entriesOf(*window), QStringList{QStringLiteral("M1 127.0.0.2")});
    EXPECT_EQ(widget<QComboBox>(*window, "comAutoFindDevices")->currentIndex(), 0);
    EXPECT_TRUE(allBusyWidgetsEnabled(*window));
    // Leaving busy mode resets the tip label to a single space.
    EXPECT_EQ(widget<QLabel>(*window, "laShowTips")->text(), QStringLiteral(" "));
    // Up to 20 s for the probe; its payload is the configured query text.
    ASSERT_TRUE(responder->waitForProbes(1, 20000));
    EXPECT_EQ(responder->probes().first().payload, QByteArray("KIVSCAN_QUERY"));
    // Each search also probes the fake USB backend with the configured name. Nothing is openable
    // here, so no USB entry appears.
    EXPECT_EQ(setup.usb.names, QStringList{QStringLiteral("1A2B&0c3d%")});

    // Made after the search, so it records only the confirmation's signal.
    ChoiceRecorder choices(*window);
    widget<QPushButton>(*window, "btnOk")->click();
    const QString record = QStringLiteral("net;Quelmar.M1.A1;127.0.0.2");
    ASSERT_EQ(choices.sent.size(), 1);
    // The four texts are the choice word, the connection kind, the full record and the entry text
    // shown in the combo.
    EXPECT_EQ(choices.sent.first(), (QStringList{"AUTOFIND", "net", record, QStringLiteral("M1 127.0.0.2")}));
    EXPECT_EQ(setup.devicesEntry("deviceType"), QStringLiteral("AUTOFIND"));
    EXPECT_EQ(setup.devicesEntry("manualIpDevice"), QString());
    EXPECT_EQ(setup.devicesEntry("device1"), QStringLiteral("M1&127.0.0.2"));
    // device2 and device3 hold devices that were not among this search's replies.
    EXPECT_EQ(setup.devicesEntry("device2"), QStringLiteral("M2&127.0.0.3"));
    EXPECT_EQ(setup.devicesEntry("device3"), QStringLiteral("M3&127.0.0.4"));
    // Confirming hides the window and empties the combo.
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(entriesOf(*window).isEmpty());
}

TEST_F(PortAutoFind, NothingFoundTellsTheUserThenEnablesTheWindow)
{
    // No replies are set, so the responder stays silent. The answerer records and answers the
    // modal box so that the search can end.
    BoxAnswerer boxes;
    search();
    EXPECT_EQ(boxes.seen, QStringList{kNothingFound});
    EXPECT_TRUE(entriesOf(*window).isEmpty());
    EXPECT_TRUE(allBusyWidgetsEnabled(*window));
}

TEST_F(PortAutoFind, UsbDeviceComesFirstAndIsCurrent)
{
    setup.usb.openable = QStringList{QStringLiteral("1A2B&0c3d%")};
    responder->setReplies({SimDiscoveryReply::of(QStringLiteral("127.0.0.2"), "Quelmar.M1.A1"),
                           SimDiscoveryReply::of(QStringLiteral("127.0.0.3"), "Quelmar.M2.B2")});
    search();
    EXPECT_EQ(entriesOf(*window),
              (QStringList{"linuxUsbScan M7", "M1 127.0.0.2", "M2 127.0.0.3"}));
    EXPECT_EQ(widget<QComboBox>(*window, "comAutoFindDevices")->currentIndex(), 0);
    // The record's ids are in lower case and have no trailing '%', unlike the name the backend was
    // probed with.
    EXPECT_EQ(A::found(*window).first(), QStringLiteral("linuxUsbScan;linuxUsbScan;1a2b&0c3d"));
}

TEST_F(PortAutoFind, ARecordOfUnknownKindLeavesNoGapBetweenEntryAndRecord)
{
    // An entry picked in the combo must confirm its own record, also when a
    // record before it is not shown.
    const QString net = QStringLiteral("net;Quelmar.M1.A1;127.0.0.2");
    // Sets the records directly, without a search. The first record's kind is one this window does
    // not show.
    A::found(*window) = {QStringLiteral("scan-winUsb;scan-winUsb;1a2b&0c3d"), net};
    A::endSearch(*window);
    EXPECT_EQ(entriesOf(*window), QStringList{QStringLiteral("M1 127.0.0.2")});
    // The record that is not shown is dropped, so combo index 0 and record index 0 refer to the
    // same device.
    EXPECT_EQ(A::found(*window), QVector<QString>{net});

    ChoiceRecorder choices(*window);
    widget<QPushButton>(*window, "btnOk")->click();
    ASSERT_EQ(choices.sent.size(), 1);
    EXPECT_EQ(choices.sent.first().value(2), net);
}

TEST_F(PortAutoFind, ALateReplyRebuildsTheCombo)
{
    // 3800 ms: the timer ends the search during the reader's pause; 4600 ms:
    // after the timer, to the reader that stays attached.
    for (int delayMs : {3800, 4600}) {
        // A new answerer each round, so seen holds only that round's boxes.
        BoxAnswerer boxes;
        responder->setReplies({SimDiscoveryReply::of(QStringLiteral("127.0.0.2"), "Quelmar.M1.A1", delayMs)});
        widget<QPushButton>(*window, "btnAutoFindUpdate")->click();
        // Waits that only catch a hang: the reply lands about 5 s after the click.
        EXPECT_TRUE(waitUntil([&] { return entriesOf(*window) == QStringList{"M1 127.0.0.2"}; }, 30000)) << delayMs;
        // The nothing-found box has already appeared by the time the late reply fills the combo.
        EXPECT_EQ(boxes.seen, QStringList{kNothingFound}) << delayMs;
        EXPECT_TRUE(waitUntil([this] { return allBusyWidgetsEnabled(*window); }, 10000)) << delayMs;
        // A single record after each round, so the first round's record is not carried into the
        // second.
        EXPECT_EQ(A::found(*window), QVector<QString>{QStringLiteral("net;Quelmar.M1.A1;127.0.0.2")});
    }
}

TEST_F(PortAutoFind, KnownNamesAreReadAtEachSearch)
{
    responder->setReplies({SimDiscoveryReply::of(QStringLiteral("127.0.0.5"), "Acme.Z9.q")});
    {
        // The reply matches no known name, so the first search shows no entry and answers a
        // nothing-found box.
        BoxAnswerer boxes;
        search();
        EXPECT_TRUE(entriesOf(*window).isEmpty());
    }
    writeFile(setup.cfgPath(), kPortConfig + "Other=Acme.Z9%\n");
    search();
    EXPECT_EQ(entriesOf(*window), QStringList{QStringLiteral("Z9 127.0.0.5")});
}
