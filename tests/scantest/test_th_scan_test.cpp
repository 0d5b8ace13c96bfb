// The dormant self-test worker: it waits for its files, clears its ready mark
// and emits nothing; a stop request ends a wait.

#include "test/thScanTest.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>

#include <functional>

namespace {

TEST(thScanTestWorker, ReadyWorkerGoesOnWithoutWaitingAndEmitsNothing)
{
    thScanTest worker;
    int results = 0;
    QObject::connect(&worker, &thScanTest::sendCreateOcrResult, [&] { ++results; });
    // Any wait would run the event loop and deliver this.
    bool eventLoopRan = false;
    QTimer::singleShot(0, &worker, [&] { eventLoopRan = true; });
    worker.getMsgStartCreateOcr();
    EXPECT_FALSE(eventLoopRan);
    EXPECT_EQ(results, 0);
}

TEST(thScanTestWorker, WaitEndsWithFilesOrWithAStop)
{
    struct Case
    {
        const char *name;
        std::function<void(thScanTest &)> unblock;
    };
    const Case cases[] = {
        {"files", [](thScanTest &w) { w.init({QStringLiteral("/tmp/a.jpg")}); }},
        {"stop", [](thScanTest &w) { w.stopCreateOcr(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        thScanTest worker;
        worker.getMsgStartCreateOcr(); // uses up the ready mark of the constructor
        bool unblocked = false;
        bool guardFired = false;
        QTimer::singleShot(400, &worker, [&] {
            unblocked = true;
            c.unblock(worker);
        });
        // Makes a wait that nothing ends fail instead of hang.
        QTimer::singleShot(20000, &worker, [&] {
            guardFired = true;
            worker.init({});
            worker.stopCreateOcr();
        });
        worker.getMsgStartCreateOcr();
        EXPECT_TRUE(unblocked);
        EXPECT_FALSE(guardFired);
    }
}

TEST(thScanTestWorker, DelayRunsTheEventLoop)
{
    thScanTest worker;
    bool delivered = false;
    QTimer::singleShot(0, &worker, [&] { delivered = true; });
    QElapsedTimer clock;
    clock.start();
    worker.delayMSec(50);
    EXPECT_TRUE(delivered);
    EXPECT_GE(clock.elapsed(), 45);
}

} // namespace
