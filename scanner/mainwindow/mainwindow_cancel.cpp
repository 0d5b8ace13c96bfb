// Scan cancellation: the cancel button, the cancel-wait window and the
// retry timer of network links.
#include "mainwindow.h"

#include "common/kivCommonDef.h"
#include "common/kivLog.h"
#include "formCacelScan.h"
#include "protocol/protocolclient.h"
#include "ui_mainwindow.h"

#include <QEventLoop>
#include <QFutureWatcher>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent>

// Starts a cancel of the running scan and, when the scan button does not show its idle text, a
// retry timer and the cancel-wait window; the first attempt runs with count 0 and this method
// blocks in a nested event loop until it ends.
void MainWindow::on_btnCancelScan_clicked()
{
    KIV_LOG_INFO("do cacel scan");
    // Fail count and tick base start fresh on every click, also on the ones that return early
    // below.
    iCancelFailCount = 0;
    iCancelTickBase = 0;
    // In ID-scan mode the click returns before the cancel button is disabled.
    if (iIdScanState > 0) {
        KIV_LOG_WARN("is id scan not use cacel scan ret");
        return;
    }
    ui->btnCancelScan->setEnabled(false);
    iCancelTicks = 0;
    pCancelWait = formCacelScan::getInstance();
    KIV_LOG_INFO("scan text is {}", ui->btnScan->text());
    // A second click while the wait window shows only brings it forward and starts no new attempt.
    if (pCancelWait->isVisible()) {
        KIV_LOG_INFO("cacel scan ui already show");
        if (!pCancelWait->isActiveWindow())
            pCancelWait->activateWindow();
        return;
    }

    // With the idle scan text no timer or wait window is set up, yet one attempt still runs below.
    if (ui->btnScan->text() == uiText.strScan) {
        KIV_LOG_INFO("not scan skip ");
    } else {
        if (pCancelTimer) {
            pCancelTimer->stop();
            // A tick of this timer may still be on the stack, waiting for
            // its attempt: the timer goes once control is back in the loop.
            pCancelTimer->deleteLater();
            pCancelTimer = nullptr;
        }
        pCancelWait->show();
        if (strConnectType != NET_CONNECT)
            KIV_LOG_WARN("not ney connect only send one cacel scan task");
        pCancelTimer = new QTimer(this);
        const int interval = cancelRetryIntervalMs();
        KIV_LOG_INFO("do cacel scan times is {}ms", interval);
        connect(pCancelTimer, &QTimer::timeout, this, &MainWindow::slotTimerCacelScan);
        pCancelTimer->start(interval);
        if (!pCancelWait->isActiveWindow()) {
            KIV_LOG_INFO("activateWindow cacel scan ui");
            pCancelWait->activateWindow();
        }
    }

    KIV_LOG_INFO("use thread do cacel scan");
    if (pScanParam && pScanParam->NextScanDialog)
        emit sigSetContinueEnable(false);
    if (bCancelAttemptRunning) {
        // Its end re-enables the button; the retry ticks make the next one.
        KIV_LOG_WARN("cacel scan attempt still running, not start another");
        return;
    }
    waitForScanCacelFinish(startCancelAttempt(0));
}

// Ends the retries once failures exceed iCancelRetryMax: with a maximum of 3, the first tick after
// the fourth failure re-enables the button and closes the wait window; a tick arriving while an
// attempt runs is skipped, and the tick number becomes the attempt's count.
void MainWindow::slotTimerCacelScan()
{
    ++iCancelTicks;
    if (strConnectType != NET_CONNECT) {
        KIV_LOG_WARN("usb only do one cacel scan");
        return;
    }
    if (iCancelFailCount > iCancelRetryMax) {
        KIV_LOG_INFO("do cacel scan over {} times then quit", iCancelFailCount);
        ui->btnCancelScan->setEnabled(true);
        if (pCancelWait && pCancelWait->isVisible()) {
            KIV_LOG_INFO("close cacel ui and stop timer");
            if (pCancelTimer)
                pCancelTimer->stop();
            pCancelWait->close();
        }
        return;
    }
    if (bCancelAttemptRunning) {
        KIV_LOG_INFO("cacel scan attempt still running, skip tick {}", iCancelTicks);
        return;
    }
    KIV_LOG_WARN("do cacel scan count is {}", iCancelTicks);
    waitForScanCacelNextFinish(startCancelAttempt(iCancelTicks));
}

void MainWindow::slotCacelScanQuit(bool bStopTimer)
{
    KIV_LOG_INFO("slot cacel timer stop");
    if (bStopTimer && pCancelTimer)
        pCancelTimer->stop();
}

// Link type outranks source: a network feeder scan uses iCancelFeederMs, and any non-network link
// uses iCancelOtherLinkMs whatever the source.
int MainWindow::cancelRetryIntervalMs() const
{
    int interval = iCancelNetMs;
    if (pScanParam && pScanParam->OriginalSource == QLatin1String("feeder"))
        interval = iCancelFeederMs;
    if (strConnectType != NET_CONNECT)
        interval = iCancelOtherLinkMs;
    return interval;
}

// Created once, with a single thread, so cancel attempts run one after another off the UI thread.
QThreadPool *MainWindow::cancelPool()
{
    if (!pCancelPool) {
        pCancelPool = new QThreadPool(this);
        pCancelPool->setMaxThreadCount(1);
    }
    return pCancelPool;
}

QFuture<bool> MainWindow::startCancelAttempt(int count)
{
    // Set before the task starts so ticks arriving meanwhile see it; only the finish handler in
    // waitForCancelAttempt clears it.
    bCancelAttemptRunning = true;
    protocolClient *controller = pProtocol;
    // The controller pointer is captured by value at start; a null controller yields false, which
    // counts as a failure.
    return QtConcurrent::run(cancelPool(), [controller, count] {
        return controller ? controller->cacelScanWithThread(count) : false;
    });
}

void MainWindow::waitForScanCacelFinish(const QFuture<bool> &future)
{
    waitForCancelAttempt(future, false);
}

void MainWindow::waitForScanCacelNextFinish(const QFuture<bool> &future)
{
    waitForCancelAttempt(future, true);
}

// Blocks the caller in a local event loop, so timer ticks and UI events are still handled while
// the attempt runs; the local watcher and loop outlive the handler that captures them by
// reference, because exec returns only after that handler calls exit.
void MainWindow::waitForCancelAttempt(const QFuture<bool> &future, bool retryTick)
{
    KIV_LOG_INFO(retryTick ? "waitForScanCacelNextFinish...." : "waitForScanCacelFinish....");
    if (futureScan.isRunning())
        KIV_LOG_INFO("check find scan is run....");

    QEventLoop loop;
    QFutureWatcher<bool> watcher;
    connect(
        &watcher, &QFutureWatcher<bool>::finished, &loop,
        [this, &loop, &watcher, retryTick] {
            const bool result = watcher.result();
            bCancelAttemptRunning = false;
            KIV_LOG_INFO(retryTick ? "cacel scan next thread finish {}" : "cacel scan thread finish {}",
                         reinterpret_cast<quintptr>(QThread::currentThreadId()));
            KIV_LOG_WARN(retryTick ? "cacel scan next ret {}" : "cacel scan ret {}", result);
            if (!result) {
                ++iCancelFailCount;
                KIV_LOG_WARN("cacel scan fail {}", iCancelFailCount);
            }
            // While the scan button shows its scanning text, the cancel button stays disabled
            // after an attempt.
            if (ui->btnScan->text() != uiText.strScanning) {
                KIV_LOG_INFO("cacel scan btn set use");
                ui->btnCancelScan->setEnabled(true);
            }
            loop.exit(0);
        },
        Qt::DirectConnection);
    watcher.setFuture(future);
    loop.exec();
    KIV_LOG_INFO(retryTick ? "scan cacel next finish event loop exit......"
                           : "scan cacel finish event loop exit......");
}
