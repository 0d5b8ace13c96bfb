// The push frame reader on its own: the head of a frame however it arrives,
// arrivals that start no frame, and the budget after which a connection that
// sends only junk is given up.
#include "bytePattern.h"
#include "simpushclient.h"

#include "pushScan/pushScanFrameReader.h"

#include <QVector>
#include <gtest/gtest.h>

using namespace kivsim;

namespace {

using Result = pushScanFrameReader::Result;

QByteArray frame(const QString &name, const QByteArray &data, std::function<void(SimPushPlan &)> bend = nullptr)
{
    SimPushPlan p;
    p.port = 1;
    p.json = SimPushPlan::fileNameJson(name);
    p.data = data;
    if (bend)
        bend(p);
    return SimPushClient::frameBytes(p);
}

struct Fed
{
    Result result = Result::NeedMore;
    int arrivals = 0;    // arrivals taken until the result
    QByteArray fileStart; // bytes after the head in the arrival that completed it
};

Fed feedAll(pushScanFrameReader &reader, const QVector<QByteArray> &arrivals)
{
    Fed fed;
    for (const QByteArray &a : arrivals) {
        ++fed.arrivals;
        int used = -1;
        fed.result = reader.feed(a, &used);
        EXPECT_GE(used, 0);
        EXPECT_LE(used, a.size());
        if (fed.result == Result::HeadDone)
            fed.fileStart = a.mid(used);
        if (fed.result != Result::NeedMore)
            break;
    }
    return fed;
}

} // namespace

TEST(PushFrameReader, TakesTheHeadHoweverItArrives)
{
    const QByteArray data = pattern(40);
    const QByteArray whole = frame(QStringLiteral("page.jpg"), data);
    const int headSize = whole.size() - data.size() - 2;
    const struct
    {
        const char *name;
        QVector<QByteArray> arrivals;
        int arrivalsUsed;
    } cases[] = {
        {"one arrival", {whole}, 1},
        {"magic split", {whole.left(1), whole.mid(1)}, 2},
        {"header, then JSON and file", {whole.left(12), whole.mid(12)}, 2},
        {"head to the byte", {whole.left(headSize), whole.mid(headSize)}, 1},
        {"junk arrival first", {QByteArray("\x13\x00\x13", 3), whole}, 2},
        {"a frame of another type first",
         {frame(QStringLiteral("x.jpg"), data, [](SimPushPlan &p) { p.type = 0x0300; }), whole}, 2},
    };
    for (const auto &c : cases) {
        pushScanFrameReader reader;
        const Fed fed = feedAll(reader, c.arrivals);
        EXPECT_EQ(fed.result, Result::HeadDone) << c.name;
        EXPECT_EQ(fed.arrivals, c.arrivalsUsed) << c.name;
        EXPECT_EQ(reader.pushedName(), QStringLiteral("page.jpg")) << c.name;
        EXPECT_EQ(reader.fileBytes(), data.size()) << c.name;
        const QByteArray rest = c.arrivals.mid(fed.arrivals).isEmpty() ? QByteArray() : c.arrivals.at(fed.arrivals);
        EXPECT_EQ(fed.fileStart + rest, data + QByteArray("\x55\xAA", 2)) << c.name;
    }
}

TEST(PushFrameReader, RefusesHeadersThatContradictThemselves)
{
    const struct
    {
        const char *name;
        std::function<void(SimPushPlan &)> bend;
    } cases[] = {
        {"JSON of 1013 bytes", [](SimPushPlan &p) { p.jsonPadTo = 1013; }},
        {"total below 14 + JSON", [](SimPushPlan &p) { p.totalOverride = 14; }},
        {"file part over 1 GiB", [](SimPushPlan &p) { p.totalOverride = 0xFFFFFFFF; }},
    };
    for (const auto &c : cases) {
        pushScanFrameReader reader;
        int used = 0;
        EXPECT_EQ(reader.feed(frame(QStringLiteral("p.jpg"), pattern(10), c.bend), &used), Result::Refused) << c.name;
        EXPECT_FALSE(reader.refusal().isEmpty()) << c.name;
        // Nothing more is taken.
        EXPECT_EQ(reader.feed(frame(QStringLiteral("p.jpg"), pattern(10)), &used), Result::Refused) << c.name;
    }
}

// Junk is dropped arrival by arrival, each next arrival may start a frame,
// but a peer that sends nothing else is given up past the budget of 64 KiB
// (written out here, not taken from the reader, so that a changed budget
// shows).
TEST(PushFrameReader, GivesUpOnJunkPastTheBudget)
{
    constexpr qint64 kJunkBudget = 64 * 1024;
    const QByteArray junk(1024, '\x13');
    const QByteArray otherType = frame(QStringLiteral("x.jpg"), pattern(1000), [](SimPushPlan &p) { p.type = 0x0010; });
    for (const QByteArray &piece : {junk, otherType}) {
        pushScanFrameReader reader;
        int used = 0;
        qint64 fed = 0;
        Result r = Result::NeedMore;
        while (r == Result::NeedMore && fed <= 2 * kJunkBudget) {
            r = reader.feed(piece, &used);
            fed += piece.size();
        }
        EXPECT_EQ(r, Result::Refused);
        EXPECT_GT(fed, kJunkBudget);
        EXPECT_LE(fed, kJunkBudget + piece.size());
        EXPECT_EQ(reader.junkBytes(), fed);
    }

    // Within the budget, a frame still gets through.
    pushScanFrameReader reader;
    int used = 0;
    for (qint64 fed = 0; fed + junk.size() <= kJunkBudget; fed += junk.size())
        ASSERT_EQ(reader.feed(junk, &used), Result::NeedMore);
    EXPECT_EQ(reader.feed(frame(QStringLiteral("late.pdf"), pattern(5)), &used), Result::HeadDone);
    EXPECT_EQ(reader.pushedName(), QStringLiteral("late.pdf"));
}
