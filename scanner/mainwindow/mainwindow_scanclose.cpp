// A scan call still running when the window closes: the task is cancelled
// and waited for, within a bound, before the window lets anything go; one
// still running then is stopped by the controller's shut-down.
#include "mainwindow.h"

#include "common/kivLog.h"
#include "formCacelScan.h"
#include "formScanTips.h"
#include "protocol/protocolclient.h"

#include <QEventLoop>
#include <QFutureWatcher>
#include <QTimer>
#include <QtConcurrent>

bool MainWindow::endScanForClose()
{
    // From here on no scan call starts and no result is shown.
    bClosingWindow = true;
    // A prompt between two scan calls ends with its window.
    if (pScanTips && pScanTips->isVisible())
        pScanTips->close();
    if (!futureScan.isRunning())
        return true;

    KIV_LOG_INFO("close during a scan: cancel it and wait at most {} ms", iCloseScanWaitMs);
    if (protocolClient *controller = pProtocol) {
        // On the window's cancel pool, not the global one, which the scan
        // task may keep busy. The pool's end is waited for with the window;
        // the controller's shut-down ends a cancel that is still talking.
        QtConcurrent::run(cancelPool(), [controller] {
            const bool cancelled = controller->cacelScanWithThread(0);
            KIV_LOG_INFO("cancel at close ret {}", cancelled);
        });
    }
    QEventLoop loop;
    QFutureWatcher<QVector<QString>> watcher;
    QTimer bound;
    bound.setSingleShot(true);
    connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    watcher.setFuture(futureScan);
    bound.start(iCloseScanWaitMs);
    if (!futureScan.isFinished())
        loop.exec();

    // The result handling, which closes these, does not run any more.
    if (pCancelWait)
        pCancelWait->close();
    if (pCancelTimer)
        pCancelTimer->stop();
    if (futureScan.isRunning()) {
        KIV_LOG_WARN("scan task still running after {} ms; it holds its own copy of the record", iCloseScanWaitMs);
        return false;
    }
    KIV_LOG_INFO("scan task ended before the close");
    return true;
}
