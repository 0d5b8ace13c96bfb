// Closing the main window: refusals during a scan, and the OCR thread.
#include "mainwindowFixture.h"
#include "mainwindowTestAccess.h"

#include "ocr/thCreateOcr.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QThread>
#include <atomic>

TEST(MainWindowClose, NineRefusalsWhileScanningThenTheTenthCloses)
{
    WindowMaker maker;
    auto window = maker.make(WindowSetup{});
    window->show();
    // The test puts the window into its scanning state only through this button text. Each refusal
    // box is expected to repeat that same text.
    window->findChild<QPushButton *>(QStringLiteral("btnScan"))->setText(QStringLiteral("scanning..please wait"));
    // Created after show, so its count covers only boxes raised by the close requests. Each
    // refusal is answered inside close().
    BoxAnswerer boxes;
    for (int i = 1; i <= 9; ++i) {
        EXPECT_FALSE(window->close()) << i;
        EXPECT_TRUE(window->isVisible()) << i;
        ASSERT_EQ(boxes.seen.size(), i);
        EXPECT_EQ(boxes.seen.last(), QStringLiteral("warn|scanning..please wait"));
    }
    // The tenth request closes without a box, so the count stays at 9.
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(boxes.seen.size(), 9);
}

TEST(MainWindowClose, RequestsCountWhetherOrNotAScanRuns)
{
    WindowMaker maker;
    auto window = maker.make(WindowSetup{});
    auto *scan = window->findChild<QPushButton *>(QStringLiteral("btnScan"));
    BoxAnswerer boxes;
    // Eight requests outside a scan close at once, and still count.
    for (int i = 0; i < 8; ++i) {
        window->show();
        EXPECT_TRUE(window->close());
    }
    window->show();
    scan->setText(QStringLiteral("scanning..please wait"));
    // These are the ninth and tenth requests overall: the ninth is refused with the only box, and
    // the tenth closes while the text still says scanning. So close requests made outside a scan
    // are counted too.
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->close());
    EXPECT_EQ(boxes.seen.size(), 1);
}

// The OCR worker must not outlive the window into the end of the process.
TEST(MainWindowClose, CloseWaitsForTheOcrThread)
{
    WindowMaker maker;
    auto window = maker.make(WindowSetup{});
    QThread *ocr = MainWindowTestAccess::ocrThread(*window);
    thCreateOcr *worker = MainWindowTestAccess::ocrWorker(*window);
    ASSERT_NE(ocr, nullptr);
    ASSERT_EQ(worker->thread(), ocr);
    EXPECT_FALSE(ocr->isRunning());

    // The test starts the thread itself; the window left it stopped, as checked above.
    ocr->start();
    std::atomic<bool> jobStarted{false};
    std::atomic<bool> jobEnded{false};
    // A job under way on the worker's thread when the window closes.
    QMetaObject::invokeMethod(
        worker,
        [&jobStarted, &jobEnded] {
            jobStarted = true;
            QThread::msleep(300);
            jobEnded = true;
        },
        Qt::QueuedConnection);
    // Waits up to about 5 s (500 × 10 ms) for the queued job to begin, so that the close happens
    // mid-job.
    for (int i = 0; i < 500 && !jobStarted; ++i)
        QThread::msleep(10);
    ASSERT_TRUE(jobStarted);
    window->show();
    EXPECT_TRUE(window->close());
    // jobEnded being true right after close returns shows that close blocked until the 300 ms job
    // finished and the thread stopped.
    EXPECT_TRUE(jobEnded);
    EXPECT_TRUE(ocr->isFinished());
}

TEST(MainWindowClose, WindowWithAnUnstartedOcrThreadClosesAtOnce)
{
    WindowMaker maker;
    auto window = maker.make(WindowSetup{});
    window->show();
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(MainWindowTestAccess::ocrThread(*window)->isRunning());
}
