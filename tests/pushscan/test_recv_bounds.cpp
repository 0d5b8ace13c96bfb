// Frames the receiver refuses, and transfers that do not finish: no file is
// left behind, nothing is reported, and every receiver ends.
#include "eventwait.h"
#include "pushhostfixture.h"
#include "qtPrinters.h"
#include "unmakeableFolders.h"

#include "pushScan/pushScanFrameReader.h"

#include <QDir>
#include <QFileInfo>
#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <functional>
#include <iterator>

using namespace kivsim;

namespace {
// A device that keeps its connection open this long, past every limit of
// the receiver: the connection's end tells which side hung up.
constexpr int kDeviceHoldsMs = 30000;
constexpr int kPushWaitMs = kDeviceHoldsMs + 10000;
} // namespace

TEST_F(PushHostFixture, FramesThatAreNotAPushMakeNoFile)
{
    ASSERT_TRUE(listen());
    const struct
    {
        const char *name;
        std::function<void(SimPushPlan &)> bend;
    } cases[] = {
        {"magic 55 AA", [](SimPushPlan &p) { p.magic = QByteArray("\x55\xAA", 2); }},
        {"type 0x0300", [](SimPushPlan &p) { p.type = 0x0300; }},
        {"JSON of 1013 bytes", [](SimPushPlan &p) { p.jsonPadTo = 1013; }},
        {"total below 14 + JSON", [](SimPushPlan &p) { p.totalOverride = 14; }},
        {"file part over 1 GiB", [](SimPushPlan &p) { p.totalOverride = 0xFFFFFFFF; }},
        {"noise only", [](SimPushPlan &p) { p.magic = QByteArray("\x00\x00", 2); p.type = 0; }},
    };
    for (const auto &c : cases) {
        SimPushPlan p = plan(QStringLiteral("page.jpg"), pattern(486));
        c.bend(p);
        ASSERT_TRUE(push(p)) << c.name;
        EXPECT_TRUE(outFiles().isEmpty()) << c.name;
    }
    EXPECT_TRUE(overs.isEmpty());
    EXPECT_EQ(ended, int(std::size(cases)));
}

TEST_F(PushHostFixture, AHeaderThatContradictsItselfClosesTheConnectionAtOnce)
{
    ASSERT_TRUE(listen());
    SimPushPlan p = plan(QStringLiteral("page.jpg"), pattern(486));
    p.jsonPadTo = 2000;
    p.holdOpenMs = kDeviceHoldsMs;
    ASSERT_TRUE(push(p, kPushWaitMs));
    EXPECT_TRUE(lastPush.peerClosed); // by the receiver, before the device let go
    EXPECT_TRUE(outFiles().isEmpty());
}

TEST_F(PushHostFixture, LargestJsonIsStillTaken)
{
    ASSERT_TRUE(listen());
    SimPushPlan p = plan(QStringLiteral("edge.bmp"), pattern(10));
    p.jsonPadTo = 1012;
    ASSERT_TRUE(push(p));
    EXPECT_EQ(outFile(QStringLiteral("edge.bmp")), pattern(10));
}

TEST_F(PushHostFixture, ConnectionClosedEarlyLeavesNoPartialFile)
{
    ASSERT_TRUE(listen());
    SimPushPlan p = plan(QStringLiteral("page.jpg"), pattern(5000));
    p.stopAfterBytes = 2000;
    ASSERT_TRUE(push(p));
    EXPECT_TRUE(outFiles().isEmpty());
    EXPECT_TRUE(overs.isEmpty());
    EXPECT_EQ(ended, 1);
}

// A peer that stops sending, or sends too little to keep a window's rate, is
// hung up on once the window ends; its partial file goes.
TEST_F(PushHostFixture, ATransferTooSlowForAWindowEndsAndLeavesNoPartialFile)
{
    limits.rateWindowMs = 300;
    limits.minWindowBytes = 1000;
    ASSERT_TRUE(listen());
    const struct
    {
        const char *name;
        std::function<void(SimPushPlan &)> bend;
    } cases[] = {
        {"silent after 2000 bytes", [](SimPushPlan &p) { p.stopAfterBytes = 2000; p.holdOpenMs = kDeviceHoldsMs; }},
        {"a few bytes now and then", [](SimPushPlan &p) { p.pieces = {1100, 20}; p.pieceDelayMs = 100; }},
    };
    for (const auto &c : cases) {
        SimPushPlan p = plan(QStringLiteral("page.jpg"), pattern(5000));
        c.bend(p);
        ASSERT_TRUE(push(p, kPushWaitMs)) << c.name;
        // The receiver hung up, before the device had sent all or let go.
        EXPECT_TRUE(lastPush.peerClosed) << c.name;
        EXPECT_FALSE(lastPush.complete) << c.name;
        EXPECT_TRUE(outFiles().isEmpty()) << c.name;
    }
    EXPECT_TRUE(overs.isEmpty());
    // A slow but steady device keeps the rate and lands.
    SimPushPlan steady = plan(QStringLiteral("steady.jpg"), pattern(5000));
    steady.pieces = {500};
    steady.pieceDelayMs = 50;
    ASSERT_TRUE(push(steady));
    EXPECT_EQ(outFile(QStringLiteral("steady.jpg")), pattern(5000));
}

// The header must come within its deadline however the peer spreads what it
// sends: junk now and then, or the header a byte at a time, buys no time.
TEST_F(PushHostFixture, AHeaderThatDoesNotComeInTimeEndsTheConnection)
{
    limits.headDeadlineMs = 400;
    ASSERT_TRUE(listen());
    const struct
    {
        const char *name;
        std::function<void(SimPushPlan &)> bend;
    } cases[] = {
        {"nothing at all", [](SimPushPlan &p) { p.stopAfterBytes = 0; p.holdOpenMs = kDeviceHoldsMs; }},
        {"junk byte by byte", [](SimPushPlan &p) { p.magic = QByteArray("\x13\x13", 2); p.pieces = {1}; p.pieceDelayMs = 50; }},
        {"the header byte by byte", [](SimPushPlan &p) { p.pieces = {1}; p.pieceDelayMs = 100; }},
    };
    for (const auto &c : cases) {
        SimPushPlan p = plan(QStringLiteral("page.jpg"), pattern(100));
        c.bend(p);
        ASSERT_TRUE(push(p, kPushWaitMs)) << c.name;
        EXPECT_TRUE(lastPush.peerClosed) << c.name;
        EXPECT_FALSE(lastPush.complete) << c.name;
    }
    EXPECT_TRUE(outFiles().isEmpty());
    EXPECT_TRUE(overs.isEmpty());
    EXPECT_EQ(ended, 3);
}

// A missing output folder is made, with the folders above it, and the push
// lands in it. One that cannot be made is reported with the folder and the
// system's reason: nothing written, no path reported, but the push is not
// lost silently.
TEST_F(PushHostFixture, AMissingFolderIsMadeAndOneThatCannotBeIsNamed)
{
    ASSERT_TRUE(listen());
    const QString missing = tmp.filePath(QStringLiteral("new/Desktop"));
    receiverDir = missing + QLatin1Char('/');
    ASSERT_TRUE(push(plan(QStringLiteral("page.jpg"), pattern(486))));
    EXPECT_EQ(overs, QStringList{missing + QStringLiteral("/page.jpg")});
    EXPECT_EQ(QDir(missing).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("page.jpg")});

    const UnmakeableFolders unmakeable(tmp.path());
    for (const UnmakeableFolders::Place &c : unmakeable.places()) {
        SCOPED_TRACE(c.name);
        overs.clear();
        foldersNotMade.clear();
        receiverDir = c.folder + QLatin1Char('/');
        SimPushPlan p = plan(QStringLiteral("page.jpg"), pattern(486));
        p.holdOpenMs = kDeviceHoldsMs;
        ASSERT_TRUE(push(p, kPushWaitMs));
        EXPECT_TRUE(lastPush.peerClosed); // the connection was closed
        EXPECT_TRUE(overs.isEmpty());
        EXPECT_EQ(foldersNotMade, QStringList{QStringLiteral("page.jpg|%1|%2").arg(c.folder, QLatin1String(c.reason))});
        EXPECT_FALSE(QFileInfo::exists(c.folder));
    }
    EXPECT_TRUE(notStored.isEmpty());
}

// A file that cannot be written to the end (here: the process's file size
// limit, as a full disk would): the partial file goes, and the push is
// reported as not stored.
TEST_F(PushHostFixture, AFileThatCannotBeWrittenIsRemovedAndReportedAsNotStored)
{
    ASSERT_TRUE(listen());
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit small = before;
    small.rlim_cur = 4096;
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN); // a failed write, not a killed process
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool pushed = push(plan(QStringLiteral("big.pdf"), pattern(20000)));
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    ASSERT_TRUE(pushed);
    EXPECT_TRUE(overs.isEmpty());
    ASSERT_EQ(notStored.size(), 1);
    EXPECT_TRUE(notStored.first().startsWith(QStringLiteral("big.pdf|"))) << notStored.first().toStdString();
    EXPECT_TRUE(outFiles().isEmpty());
}

// A peer that sends only junk and never closes: the receiver hangs up once the
// junk passes the reader's budget (64 KiB), long before the idle time-out.
TEST_F(PushHostFixture, AConnectionSendingOnlyJunkIsClosed)
{
    ASSERT_TRUE(listen());
    SimPushPlan p = plan(QStringLiteral("page.jpg"), pattern(4 * 64 * 1024));
    p.magic = QByteArray("\x13\x13", 2);
    p.pieces = {4096};
    p.holdOpenMs = kDeviceHoldsMs;
    ASSERT_TRUE(push(p, kPushWaitMs));
    EXPECT_TRUE(lastPush.peerClosed); // the receiver hung up, not the device
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(outFiles().isEmpty());
    EXPECT_TRUE(overs.isEmpty());
    EXPECT_TRUE(notStored.isEmpty());
}
