// Pushed files end to end: the simulated device pushes over loopback, one
// receiver per connection writes the file and reports it.
#include "eventwait.h"
#include "pushhostfixture.h"
#include "qtPrinters.h"

#include "pushScan/pushScanRecvFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <algorithm>

using namespace kivsim;

namespace {

// The 600-byte frame: a 100-byte JSON naming a/b/page.jpg, 486 file bytes.
SimPushPlan pageFrame(quint16 port, const QByteArray &data)
{
    // The 600 bytes asserted below leave 14 beyond the padded JSON and the 486 data bytes, which
    // are the frame's own fields around them.
    SimPushPlan p;
    p.port = port;
    // The folders in "a/b/page.jpg" are dropped by the naming rule, so every test using this frame
    // expects plain "page.jpg".
    p.json = SimPushPlan::fileNameJson(QStringLiteral("a/b/page.jpg"));
    // Padding the JSON to a fixed 100 bytes keeps the frame at exactly 600 bytes, so the cut
    // offsets used below fall at the same place in every run.
    p.jsonPadTo = 100;
    p.data = data;
    return p;
}

// One way of slicing a frame on the wire: the piece sizes to send and the pause between pieces. A
// single size, as in {5}, slices the whole frame into pieces of that size.
struct Cut
{
    const char *name;
    QVector<int> pieces;
    int delayMs;
};

} // namespace

TEST_F(PushHostFixture, OneFramePerConnectionHowEverItIsCut)
{
    ASSERT_TRUE(listen());
    const QByteArray data = pattern(486);
    ASSERT_EQ(SimPushClient::frameBytes(pageFrame(port(), data)).size(), 600);
    // The frame is sent whole, split after 112 bytes with a 20 ms gap, and sent as 120 five-byte
    // pieces 2 ms apart, so the receiver must join the pieces however they arrive.
    const Cut cuts[] = {{"one write", {600}, 0}, {"112 + 488", {112, 488}, 20}, {"5-byte pieces", {5}, 2}};
    for (const Cut &cut : cuts) {
        // The folder is emptied each round; otherwise the second round's page.jpg would be taken
        // and land as page_1.jpg.
        QDir(outDir).removeRecursively();
        QDir().mkpath(outDir);
        // Only the reports are reset, not the count of ended receivers, so that count reaches 3
        // after the three rounds.
        overs.clear();
        SimPushPlan p = pageFrame(port(), data);
        p.pieces = cut.pieces;
        p.pieceDelayMs = cut.delayMs;
        ASSERT_TRUE(push(p)) << cut.name;
        EXPECT_EQ(outFiles(), QStringList{QStringLiteral("page.jpg")}) << cut.name;
        EXPECT_EQ(outFile(QStringLiteral("page.jpg")), data) << cut.name;
        EXPECT_EQ(overs, QStringList{outPath(QStringLiteral("page.jpg"))}) << cut.name;
    }
    // Every receiver ended and was deleted by its host.
    EXPECT_EQ(ended, 3);
    // The entries are guarded pointers that turn null once the host deletes its receiver; the
    // deletion can come after the ended count, hence the wait of up to 2 s.
    waitUntil([&] { return std::all_of(receivers.begin(), receivers.end(), [](auto &r) { return r.isNull(); }); }, 2000);
    for (const auto &r : receivers)
        EXPECT_TRUE(r.isNull());
}

TEST_F(PushHostFixture, ASecondPushOfTheSameNameGetsANewName)
{
    ASSERT_TRUE(listen());
    // Different seeds and lengths make the two files' contents distinct, so a swapped or
    // overwritten file would show.
    const QByteArray first = pattern(486, 1), second = pattern(300, 2);
    ASSERT_TRUE(push(pageFrame(port(), first)));
    ASSERT_TRUE(push(pageFrame(port(), second)));
    // The first file is kept and the second takes the next free numbered name.
    EXPECT_EQ(outFiles(), (QStringList{QStringLiteral("page.jpg"), QStringLiteral("page_1.jpg")}));
    EXPECT_EQ(outFile(QStringLiteral("page.jpg")), first);
    EXPECT_EQ(outFile(QStringLiteral("page_1.jpg")), second);
    EXPECT_EQ(overs.size(), 2);
}

// While a push comes slowly, the output folder shows no file under a page
// name: it is written under a hidden temporary name and takes its own once
// complete, a new name if one came into use meanwhile. A push cut short
// leaves nothing at all.
TEST_F(PushHostFixture, APushTakesItsNameOnlyWhenComplete)
{
    ASSERT_TRUE(listen());
    const QByteArray data = pattern(30000, 6);
    // 30000 bytes in 1000-byte pieces 40 ms apart spread the push over at least 1.2 s, giving time
    // to look at the folder mid-push.
    SimPushPlan slow = plan(QStringLiteral("slow.jpg"), data);
    slow.pieces = {1000};
    slow.pieceDelayMs = 40;
    SimPushClient client;
    ASSERT_TRUE(client.start(slow));
    QStringList seenPages;
    QStringList seenHidden;
    bool userFileMade = false;
    ASSERT_TRUE(waitUntil(
        [&] {
            // A report arrives only when the file is complete and renamed, so an empty report list
            // means the push is still in progress.
            if (overs.isEmpty()) { // the push is not complete yet
                seenPages += pageFiles();
                for (const QString &name : outFiles())
                    if (!seenHidden.contains(name) && !pageFiles().contains(name))
                        seenHidden << name;
                // Meanwhile the user saves a file of that name.
                if (!userFileMade && !seenHidden.isEmpty()) {
                    // The user's file is made only after the hidden temporary has been seen, so
                    // the name is taken while the push is under way and the final rename must pick
                    // another name.
                    QFile mine(outPath(QStringLiteral("slow.jpg")));
                    userFileMade = mine.open(QIODevice::WriteOnly) && mine.write("mine") == 4;
                }
            }
            return client.isFinished() && ended == 1;
        },
        15000));
    // The user's own slow.jpg is the only page name allowed to appear before the push finished.
    seenPages.removeAll(QStringLiteral("slow.jpg")); // the user's own
    EXPECT_EQ(seenPages, QStringList()) << "a page name stood before the push was complete";
    ASSERT_EQ(seenHidden.size(), 1);
    EXPECT_TRUE(seenHidden.first().startsWith(QLatin1Char('.'))) << seenHidden.first().toStdString();
    EXPECT_TRUE(userFileMade);
    EXPECT_EQ(outFiles(), (QStringList{QStringLiteral("slow.jpg"), QStringLiteral("slow_1.jpg")}));
    EXPECT_EQ(outFile(QStringLiteral("slow.jpg")), QByteArray("mine"));
    EXPECT_EQ(outFile(QStringLiteral("slow_1.jpg")), data);
    EXPECT_EQ(overs, QStringList{outPath(QStringLiteral("slow_1.jpg"))});

    // Cut short half-way: neither a page nor the temporary file stays.
    SimPushPlan cut = slow;
    cut.json = SimPushPlan::fileNameJson(QStringLiteral("cut.jpg"));
    // The connection stops after 15000 bytes, half of the announced data.
    cut.stopAfterBytes = 15000;
    ASSERT_TRUE(push(cut));
    EXPECT_EQ(outFiles(), (QStringList{QStringLiteral("slow.jpg"), QStringLiteral("slow_1.jpg")}));
    // The count is still the one report of the slow push; the cut push adds none.
    EXPECT_EQ(overs.size(), 1);
}

TEST_F(PushHostFixture, EmptyFileIsReportedBeforeTheTrailer)
{
    ASSERT_TRUE(listen());
    SimPushPlan p = plan(QStringLiteral("empty.pdf"), QByteArray());
    // With no trailer and the connection held open for 20 s, a report within 10 s can only come
    // from the announced size of zero, not from the device closing.
    p.trailer = false;
    constexpr int kHoldMs = 20000;
    p.holdOpenMs = kHoldMs;
    SimPushClient client;
    ASSERT_TRUE(client.start(p));
    // Well before the client lets go.
    ASSERT_TRUE(waitUntil([&] { return !overs.isEmpty(); }, kHoldMs / 2));
    EXPECT_EQ(overs, QStringList{outPath(QStringLiteral("empty.pdf"))});
    EXPECT_TRUE(QFileInfo(outPath(QStringLiteral("empty.pdf"))).exists());
    EXPECT_EQ(QFileInfo(outPath(QStringLiteral("empty.pdf"))).size(), 0);
}

TEST_F(PushHostFixture, BytesBeyondTheAnnouncedFileAreDropped)
{
    ASSERT_TRUE(listen());
    SimPushPlan p = plan(QStringLiteral("p.tif"), pattern(1000));
    // 5000 extra bytes follow the 1000 announced; only the announced count may reach the file.
    p.surplus = pattern(5000, 9);
    ASSERT_TRUE(push(p));
    EXPECT_EQ(outFile(QStringLiteral("p.tif")), pattern(1000));
    EXPECT_EQ(overs.size(), 1);
}

TEST_F(PushHostFixture, OverlappingPushesBothComplete)
{
    ASSERT_TRUE(listen());
    SimPushPlan a = plan(QStringLiteral("a.jpg"), pattern(3000, 3));
    SimPushPlan b = plan(QStringLiteral("b.jpg"), pattern(2000, 4));
    // 3000 and 2000 bytes in 50-byte pieces give 60 and 40 pieces 2 ms apart, so the two
    // connections interleave at the host.
    a.pieces = b.pieces = {50};
    a.pieceDelayMs = b.pieceDelayMs = 2;
    SimPushClient ca, cb;
    ASSERT_TRUE(ca.start(a));
    ASSERT_TRUE(cb.start(b));
    ASSERT_TRUE(waitUntil([&] { return ca.isFinished() && cb.isFinished() && ended == 2; }, 20000));
    EXPECT_EQ(outFile(QStringLiteral("a.jpg")), a.data);
    EXPECT_EQ(outFile(QStringLiteral("b.jpg")), b.data);
    EXPECT_EQ(overs.size(), 2);
}

TEST_F(PushHostFixture, LargeFileStreamsFromDisk)
{
    ASSERT_TRUE(listen());
    QTemporaryFile source;
    ASSERT_TRUE(source.open());
    const QByteArray block = pattern(1 << 20, 5);
    // Six 1 MiB blocks give 6 << 20 = 6291456 bytes, sent from the file on disk rather than from
    // memory.
    for (int i = 0; i < 6; ++i)
        source.write(block);
    source.close();
    SimPushPlan p = plan(QStringLiteral("big.pdf"), QByteArray());
    p.filePath = source.fileName();
    ASSERT_TRUE(push(p, 30000));
    ASSERT_EQ(QFileInfo(outPath(QStringLiteral("big.pdf"))).size(), 6 << 20);
    EXPECT_EQ(outFile(QStringLiteral("big.pdf")).left(1 << 20), block);
}

TEST_F(PushHostFixture, UpdatedTargetFolderReceivesTheFile)
{
    ASSERT_TRUE(listen());
    const QString other = tmp.filePath(QStringLiteral("other"));
    ASSERT_TRUE(QDir().mkpath(other));
    // The receiver starts with a folder that does not exist, so the file can land in "other" only
    // if the update below takes effect.
    receiverDir = other + QStringLiteral("/unused/");
    // The host's receiver is re-pointed before the push arrives.
    connect(&server, &QTcpServer::newConnection, this, [&] {
        // The host has already appended the new receiver when this slot runs, so last() is the one
        // serving this push.
        receivers.last()->slotUpdateFileName(other + QLatin1Char('/'));
    });
    ASSERT_TRUE(push(plan(QStringLiteral("moved.png"), pattern(10))));
    EXPECT_TRUE(QFileInfo(QDir(other).filePath(QStringLiteral("moved.png"))).isFile());
    EXPECT_EQ(overs, QStringList{QDir(other).filePath(QStringLiteral("moved.png"))});
}

TEST_F(PushHostFixture, DeviceThatClosedBeforeTheReceiverStartedStillDelivers)
{
    // The host creates the receiver but does not start it, so the device can finish and close
    // first.
    startLater = true;
    ASSERT_TRUE(listen());
    SimPushClient client;
    ASSERT_TRUE(client.start(pageFrame(port(), pattern(486))));
    ASSERT_TRUE(waitUntil([&] { return client.isFinished() && receivers.size() == 1; }, 10000));
    runEventsFor(50); // the close reaches the socket before the receiver runs
    // Started after the close, the receiver must still read the bytes already buffered on the
    // socket.
    receivers.first()->start();
    ASSERT_TRUE(waitUntil([&] { return ended == 1; }, 5000));
    EXPECT_EQ(outFile(QStringLiteral("page.jpg")), pattern(486));
    EXPECT_EQ(overs.size(), 1);
}

// Only the device push scan serves may push.
TEST_F(PushHostFixture, PushFromAnotherAddressWritesNothing)
{
    ASSERT_TRUE(listen());
    SimPushPlan p = pageFrame(port(), pattern(486));
    // Another loopback address, so the peer differs from the device address while the connection
    // still succeeds.
    p.source = QHostAddress(QStringLiteral("127.0.0.2"));
    // Holding the connection for 5 s shows whether the receiver closed it itself on refusing the
    // peer.
    p.holdOpenMs = 5000;
    ASSERT_TRUE(push(p));
    EXPECT_TRUE(lastPush.peerClosed); // closed by the receiver, not when the device let go
    EXPECT_TRUE(outFiles().isEmpty());
    EXPECT_TRUE(overs.isEmpty());
    EXPECT_EQ(ended, 1);
}

TEST_F(PushHostFixture, NoDeviceAddressMeansNoPush)
{
    ASSERT_TRUE(listen());
    // A null device address and one the client does not use must both refuse the push.
    for (const QHostAddress &address : {QHostAddress(), QHostAddress(QStringLiteral("127.0.0.9"))}) {
        device = address;
        ASSERT_TRUE(push(pageFrame(port(), pattern(486)))) << address.toString().toStdString();
        EXPECT_TRUE(outFiles().isEmpty()) << address.toString().toStdString();
    }
    EXPECT_TRUE(overs.isEmpty());
}

TEST_F(PushHostFixture, MappedIPv4PeerOfADualStackServerIsTheDevice)
{
    // Listening on Any accepts the IPv4 client as an IPv4-mapped IPv6 peer, which must still match
    // the device.
    if (!listen(QHostAddress(QHostAddress::Any)))
        GTEST_SKIP() << "no dual-stack listening here";
    ASSERT_TRUE(push(pageFrame(port(), pattern(486))));
    EXPECT_EQ(outFiles(), QStringList{QStringLiteral("page.jpg")});
}

TEST(PushPeer, AddressesCompareInTheirPlainIPv4Form)
{
    const QHostAddress device(QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(pushScanRecvFile::isDeviceAddress(QHostAddress(QStringLiteral("127.0.0.1")), device));
    EXPECT_TRUE(pushScanRecvFile::isDeviceAddress(QHostAddress(QStringLiteral("::ffff:127.0.0.1")), device));
    EXPECT_TRUE(pushScanRecvFile::isDeviceAddress(device, QHostAddress(QStringLiteral("::ffff:127.0.0.1"))));
    EXPECT_FALSE(pushScanRecvFile::isDeviceAddress(QHostAddress(QStringLiteral("127.0.0.2")), device));
    EXPECT_FALSE(pushScanRecvFile::isDeviceAddress(QHostAddress(QStringLiteral("::1")), device));
    EXPECT_FALSE(pushScanRecvFile::isDeviceAddress(QHostAddress(), device));
    EXPECT_FALSE(pushScanRecvFile::isDeviceAddress(device, QHostAddress()));
}
