// Scan cancellation.
#include "mainwindow.h"

void MainWindow::on_btnCancelScan_clicked() {}

void MainWindow::slotTimerCacelScan() {}

void MainWindow::slotCacelScanQuit(bool bStopTimer)
{
    Q_UNUSED(bStopTimer);
}

void MainWindow::waitForScanCacelFinish(const QFuture<bool> &future)
{
    Q_UNUSED(future);
}

void MainWindow::waitForScanCacelNextFinish(const QFuture<bool> &future)
{
    Q_UNUSED(future);
}
