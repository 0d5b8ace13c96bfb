// The discovery exchange of the start-up search against the simulated
// device's discovery responders (two destinations on loopback).
#include "searchTestSupport.h"

#include "common/wekcommon.h"
#include "searchDevice/deviceDiscovery.h"
#include "discoveryResponders.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <algorithm>

using kivsim::SimDiscovery;
using kivsim::SimDiscoveryReply;

namespace {

SimDiscovery *first = nullptr;
SimDiscovery *second = nullptr;

// One start-up search: its lists, and when and how often its end step ran.
struct SearchRun
{
    explicit SearchRun(const QStringList &probes, const QString &knownNames = QStringLiteral("Quelmar.M1%"),
                       bool showAll = false)
        : discovery(discoveryOwner::StartupSearch, nullptr)
    {
        discovery.setProbeTexts(probes);
        discovery.setKnownNames(knownNames);
        discovery.setShowAll([showAll] { return showAll; });
        discovery.setLists(&found, &net);
        discovery.setEndStep([this] {
            ++endSteps;
            endedAtMs = clock.elapsed();
            readerAttachedAtEnd = discovery.isReaderAttached();
        });
        QObject::connect(&discovery, &deviceDiscovery::readingStarted, [this] { ++readingPasses; });
        clock.start();
        discovery.start();
    }
    bool waitForEnd(int timeoutMs = 10000)
    {
        return waitUntil([this] { return endSteps > 0; }, timeoutMs);
    }

    deviceDiscovery discovery;
    QVector<QString> found;
    QVector<QString> net;
    QElapsedTimer clock;
    int endSteps = 0;
    int readingPasses = 0;
    qint64 endedAtMs = -1;
    bool readerAttachedAtEnd = true;
};

QString record(const char *name, const char *address)
{
    return QStringLiteral("net;%1;%2").arg(QString::fromUtf8(name), QString::fromLatin1(address));
}

} // namespace

class SearchExchange : public RespondersTest<2>
{
protected:
    void SetUp() override
    {
        RespondersTest::SetUp();
        first = DiscoveryResponders::at(0);
        second = DiscoveryResponders::at(1);
    }
};

TEST_F(SearchExchange, EveryTextGoesToEveryDestinationInOrder)
{
    {
        SearchRun run(QString("A%B").split('%'));
        ASSERT_TRUE(first->waitForProbes(2, 5000));
        ASSERT_TRUE(second->waitForProbes(2, 5000));
        struct Arrival
        {
            qint64 ns;
            QByteArray payload;
            int destination;
        };
        QVector<Arrival> arrivals;
        for (const auto &p : first->probes())
            arrivals.append({p.receivedNs, p.payload, 1});
        for (const auto &p : second->probes())
            arrivals.append({p.receivedNs, p.payload, 2});
        std::sort(arrivals.begin(), arrivals.end(), [](const Arrival &a, const Arrival &b) { return a.ns < b.ns; });
        QStringList order;
        for (const Arrival &a : arrivals)
            order << QStringLiteral("%1->%2").arg(QString::fromUtf8(a.payload)).arg(a.destination);
        EXPECT_EQ(order, (QStringList{"A->1", "A->2", "B->1", "B->2"}));
    }
    first->clearProbes();
    second->clearProbes();
    {
        // "A%%": one text and two empty ones, each an empty datagram.
        SearchRun run(QString("A%%").split('%'));
        ASSERT_TRUE(first->waitForProbes(3, 5000));
        ASSERT_TRUE(second->waitForProbes(3, 5000));
        for (SimDiscovery *d : {first, second}) {
            QList<QByteArray> payloads;
            for (const auto &p : d->probes())
                payloads << p.payload;
            EXPECT_EQ(payloads, (QList<QByteArray>{"A", "", ""}));
        }
    }
}

TEST_F(SearchExchange, AcceptanceFilterKeepsKnownJtAndEmptyModels)
{
    const QVector<SimDiscoveryReply> replies = {
        SimDiscoveryReply::of("127.0.0.2", QByteArray("Quelmar.M1.A1\0junk", 18)),
        SimDiscoveryReply::of("127.0.0.3", "nodot"),
        SimDiscoveryReply::of("127.0.0.4", "Acme.Z9.x"),
        SimDiscoveryReply::of("127.0.0.5", "acme.jtq.y"),
        SimDiscoveryReply::of("127.0.0.6", "Acme."),
        // A name that would put another address into the record.
        SimDiscoveryReply::of("127.0.0.7", "Quelmar.M1.A7;10.0.0.5"),
    };
    first->setReplies(replies);
    const struct
    {
        bool showAll;
        QVector<QString> expected;
    } cases[] = {
        {false, {record("Quelmar.M1.A1", "127.0.0.2"), record("acme.jtq.y", "127.0.0.5"), record("Acme.", "127.0.0.6")}},
        {true,
         {record("Quelmar.M1.A1", "127.0.0.2"), record("Acme.Z9.x", "127.0.0.4"), record("acme.jtq.y", "127.0.0.5"),
          record("Acme.", "127.0.0.6")}},
    };
    for (const auto &c : cases) {
        SearchRun run({QStringLiteral("who")}, QStringLiteral("Quelmar.M1%"), c.showAll);
        ASSERT_TRUE(run.waitForEnd()) << c.showAll;
        EXPECT_EQ(run.found, c.expected) << c.showAll;
        EXPECT_EQ(run.net, c.expected) << c.showAll;
    }
}

TEST_F(SearchExchange, RepeatedReplyIsDroppedOnlyRightAfterItself)
{
    const QByteArray a = "Quelmar.M1.a";
    const QByteArray b = "Quelmar.M1.b";
    const struct
    {
        const char *what;
        QVector<SimDiscoveryReply> replies;
        int records;
    } cases[] = {
        {"A, A, B", {SimDiscoveryReply::of("127.0.0.2", a), SimDiscoveryReply::of("127.0.0.2", a), SimDiscoveryReply::of("127.0.0.3", b)}, 2},
        {"A, B, A", {SimDiscoveryReply::of("127.0.0.2", a), SimDiscoveryReply::of("127.0.0.3", b), SimDiscoveryReply::of("127.0.0.2", a)}, 3},
    };
    for (const auto &c : cases) {
        first->setReplies(c.replies);
        SearchRun run({QStringLiteral("who")});
        ASSERT_TRUE(run.waitForEnd()) << c.what;
        EXPECT_EQ(run.found.size(), c.records) << c.what;
    }
}

TEST_F(SearchExchange, OneEndStepAfterThePauseAndLateRepliesStayUnread)
{
    first->setReplies({SimDiscoveryReply::of("127.0.0.2", "Quelmar.M1.a"),
                       SimDiscoveryReply::of("127.0.0.3", "Quelmar.M1.late", 2500)});
    LongSearchWaits longWaits;
    SearchRun run({QStringLiteral("who")});
    ASSERT_TRUE(run.waitForEnd(LongSearchWaits::kWaitMs / 2));
    // The start-up search pauses 1000 ms after a reply (written out here, not
    // taken from the search's profile, so that a changed time shows), and the
    // reading pass, not the end timer (made a minute long), ends it.
    EXPECT_EQ(run.readingPasses, 1);
    EXPECT_GE(run.endedAtMs, 1000 * 9 / 10);
    EXPECT_LT(run.endedAtMs, LongSearchWaits::kWaitMs / 2);
    EXPECT_FALSE(run.readerAttachedAtEnd);
    EXPECT_FALSE(run.discovery.endTimer()->isActive());

    // The late reply arrives after the search has ended and is left unread.
    ASSERT_TRUE(waitUntil([] { return first->repliesSent() == 2; }, 5000));
    ASSERT_TRUE(waitUntil([&] { return run.discovery.socket()->hasPendingDatagrams(); }, 5000));
    wekCommon::kivSleepMs(200);
    EXPECT_EQ(run.found, QVector<QString>{record("Quelmar.M1.a", "127.0.0.2")});
    EXPECT_EQ(run.endSteps, 1);
}

TEST_F(SearchExchange, WithoutRepliesTheTimerEndsTheSearchOnce)
{
    SearchRun run({QStringLiteral("who")});
    ASSERT_TRUE(run.waitForEnd(15000));
    EXPECT_EQ(run.readingPasses, 0);
    // The start-up search's 5000 ms timer; a coarse timer may fire up to 5 %
    // early.
    EXPECT_GE(run.endedAtMs, 5000 * 9 / 10);
    EXPECT_TRUE(run.found.isEmpty());
    EXPECT_FALSE(run.readerAttachedAtEnd);
    wekCommon::kivSleepMs(200);
    EXPECT_EQ(run.endSteps, 1);
}

TEST_F(SearchExchange, HostileRepliesAreBounded)
{
    // 10,000 distinct device names at once: the search records a bounded number.
    kivsim::SimDiscoveryFlood flood;
    flood.count = 10000;
    first->setFlood(flood);
    {
        SearchRun run({QStringLiteral("who")});
        ASSERT_TRUE(run.waitForEnd());
        EXPECT_GT(run.found.size(), 0);
        EXPECT_LE(run.found.size(), 64); // the most a search records
    }
    first->setFlood({});

    // A name longer than 1 KiB is skipped; junk after a NUL does not count.
    first->setReplies({SimDiscoveryReply::of("127.0.0.2", "Quelmar.M1." + QByteArray(1100, 'x')),
                       SimDiscoveryReply::of("127.0.0.3", "Quelmar.M1.ok" + QByteArray(1, '\0') + QByteArray(3000, 'j'))});
    SearchRun run({QStringLiteral("who")});
    ASSERT_TRUE(run.waitForEnd());
    EXPECT_EQ(run.found, QVector<QString>{record("Quelmar.M1.ok", "127.0.0.3")});
}

TEST_F(SearchExchange, NamesThatCouldBreakARecordOrPassForAnotherAreRefused)
{
    const QByteArray refused[] = {
        "Quelmar.M1&127.0.0.9.x", // the remembered entry's separator
        "Quelmar.M1\n.x",          // a line break
        "Quelmar.M1\x1b[2J.x",     // ESC
        "Quelmar.M1\x7f.x",        // DEL
        "Quelmar.M1\xc2\x85.x",    // the C1 "next line"
        "Quelmar.M1\xe2\x80\xa8.x", // the line separator
        "Quelmar.\xe2\x80\xaeM1.x", // right-to-left override
        "Quelmar.M1\xe2\x81\xa6.x", // left-to-right isolate
        "Quelmar.\xe2\x80\x8fM1.x", // right-to-left mark
        "Quelmar.M1\xff.x",        // not UTF-8
        "Quelmar.M1\xc0\xae.x",    // an overlong "."
        "Quelmar.M1\xed\xa0\x80.x", // a surrogate
        "Quelmar.M1.x\xe2\x82",    // cut off inside a character
    };
    QVector<SimDiscoveryReply> replies;
    int source = 2;
    for (const QByteArray &name : refused)
        replies << SimDiscoveryReply::of(QStringLiteral("127.0.0.%1").arg(source++), name);
    // Beside them, a name in another script is taken as it is.
    const QByteArray cyrillic = "Quelmar.\xd0\x9c\xd0\xa4\xd0\xa3.x";
    replies << SimDiscoveryReply::of(QStringLiteral("127.0.0.%1").arg(source), cyrillic);
    first->setReplies(replies);

    SearchRun run({QStringLiteral("who")});
    ASSERT_TRUE(run.waitForEnd());
    const QVector<QString> expected{
        QStringLiteral("net;%1;127.0.0.%2").arg(QString::fromUtf8(cyrillic)).arg(source)};
    EXPECT_EQ(run.found, expected);
    EXPECT_EQ(run.net, expected);
}
